/*
 * Builds the about box: an icon, a version line, a read-only box for the application's name, a
 * site link handed to the shell opener, and a close button. Once every widget exists, OnInitDialog
 * completes the version line and reads the name from the configured database.
 */
#include "AboutDlg.h"

#include "AppTexts.h"
#include "ShellPictures.h"
#include "db/DbConnection.h"
#include "state/AppState.h"
#include "files/ModuleVersion.h"
#include "shell/ShellOpen.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

CAboutDlg::CAboutDlg(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(AppText::AboutTitle);
    auto* grid = new QGridLayout(this);
    auto* icon = new QLabel(this);
    icon->setPixmap(ShellPictures::AppIcon().pixmap(32, 32));
    grid->addWidget(icon, 0, 0, 3, 1, Qt::AlignTop);
    m_labelVersion = new QLabel(AppText::VersionLine, this);
    m_editAppName = new QLineEdit(this);
    m_editAppName->setReadOnly(true);
    m_linkWebSite = new QLabel(QStringLiteral("<a href=\"%1\">%1</a>").arg(AppText::WebSite), this);
    connect(m_linkWebSite, &QLabel::linkActivated, this, [] { OpenWithShell(AppText::WebSite); });
    grid->addWidget(new QLabel(AppText::VersionLabel, this), 0, 1);
    grid->addWidget(m_labelVersion, 0, 2);
    grid->addWidget(new QLabel(AppText::AppNameLabel, this), 1, 1);
    grid->addWidget(m_editAppName, 1, 2);
    grid->addWidget(new QLabel(AppText::WebLabel, this), 2, 1);
    grid->addWidget(m_linkWebSite, 2, 2);
    auto* close = new QPushButton(AppText::Cancel, this);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    grid->addWidget(close, 3, 2, Qt::AlignRight);
    // Must run last, because OnInitDialog writes into m_labelVersion and m_editAppName.
    OnInitDialog();
}

void CAboutDlg::OnInitDialog()
{
    // Appends to the label's current text, so each further call would repeat the version part.
    m_labelVersion->setText(m_labelVersion->text() + GetFileVersionText(QString()) + QStringLiteral(" - ")
                            + theApp().m_strMenuVersion);
    CDbConnection db;
    db.Configure();
    // Without a connection the name box stays empty and shows no hint.
    if (!db.Connect())
        return;
    QString name;
    // A failed query shows the download hint instead of a name.
    m_editAppName->setText(db.QueryValue(AppText::SelectAppName, name) ? name : AppText::DownloadHint);
    db.Close();
}
