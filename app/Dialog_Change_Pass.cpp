/*
 * Lets the signed-in user replace their password with three masked fields. OnOK checks, in this
 * order, that the old entry equals the password held in the app state, that the new one is not
 * empty, and that the repeat matches. It then writes the scrambled new password for the user's uid
 * through the dialog's own connection, and updates the app state only when that update succeeds.
 */
#include "Dialog_Change_Pass.h"

#include "AppTexts.h"
#include "db/DbConnection.h"
#include "state/AppState.h"
#include "state/MessageSink.h"
#include "sql/SqlText.h"
#include "text/TextScramble.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

Dialog_Change_Pass::Dialog_Change_Pass(QWidget* parent)
    : QDialog(parent), m_db(std::make_unique<CDbConnection>())
{
    // The connection is configured once here, so each OnOK only has to Connect.
    m_db->Configure();
    setWindowTitle(AppText::ChangePassTitle);
    auto* form = new QFormLayout(this);
    const auto addEdit = [&](const QString& label, int id) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::number(id));
        edit->setEchoMode(QLineEdit::Password);
        form->addRow(label, edit);
        return edit;
    };
    m_editOld = addEdit(AppText::OldPassLabel, 1102);
    m_editNew = addEdit(AppText::NewPassLabel, 1106);
    m_editRepeat = addEdit(AppText::NewPassLabel, 1103);
    auto* ok = new QPushButton(AppText::ChangePassButton, this);
    auto* cancel = new QPushButton(AppText::Cancel, this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &Dialog_Change_Pass::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    form->addRow(buttons);
}

Dialog_Change_Pass::~Dialog_Change_Pass() = default;

void Dialog_Change_Pass::OnOK()
{
    AppState& app = theApp();
    const QString newPassword = m_editNew->text();
    // Compared with the password kept in memory at login, with no database round trip.
    if (m_editOld->text() != app.m_strPassword) {
        ShowMessage(AppText::WrongOldPass);
        return;
    }
    if (newPassword.isEmpty()) {
        ShowMessage(AppText::EmptyNewPass);
        return;
    }
    if (newPassword != m_editRepeat->text()) {
        ShowMessage(AppText::PassMismatch);
        return;
    }
    // A failed connect returns with no message from this method and leaves the dialog open.
    if (!m_db->Connect())
        return;
    // Same scrambling, key 1 and legacy form that the login dialog compares against, so the new
    // password works at the next login.
    const QString stored = LegacyPasswordText(ScrambleText(newPassword, 1));
    const bool changed = m_db->ExecuteCommand(AppText::UpdatePassword, {stored, app.m_strUserUid.toLongLong()});
    // Closed before any message, whether or not the update worked.
    m_db->Close();
    if (!changed) {
        ShowMessage(AppText::PassNotChanged);
        return;
    }
    // Kept in memory so a second change in the same session checks against the new password.
    app.m_strPassword = newPassword;
    ShowMessage(AppText::PassChanged);
    accept();
}
