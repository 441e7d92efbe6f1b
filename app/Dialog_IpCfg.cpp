/*
 * Lets the user pick SQL Server (kind 1), PostgreSQL (kind 3) or a file database (kind 2), and
 * prefills the fields from the scrambled connection text in the ini file. On OK it builds a stored
 * text and a test text, checks that the scrambled value fits in an ini value, and probes a
 * connection with the test text. It then saves the kind, the connection text and the unchanged app
 * name, and restarts the program. m_nKind is shared: ChooseKind sets it, and OnOK and SaveSettings
 * read it. SaveSettings puts the file back as it was when a write or the read-back fails.
 */
#include "Dialog_IpCfg.h"

#include "AppTexts.h"
#include "ShellHelpers.h"
#include "ShellThreads.h"
#include "StartupWorker.h"
#include "db/DbConnectText.h"
#include "db/DbConnection.h"
#include "db/DbFetch.h"
#include "durable/DurableFile.h"
#include "files/IniFile.h"
#include "state/MessageSink.h"
#include "files/ModuleFolder.h"
#include "files/ScrambledIniText.h"
#include "text/TextScramble.h"

#include <QButtonGroup>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cstdio>
#include <cstdlib>

namespace {

// Reading and writing both use 1, so the stored text unscrambles back to what was saved, and the
// login dialog reads it with the same key.
constexpr int kScrambleKey = 1;

// A function-local static keeps an installed restarter for every later dialog; until one is set it
// is empty and OnOK falls back to RestartProgram.
Dialog_IpCfg::Restarter& CurrentRestarter()
{
    static Dialog_IpCfg::Restarter restarter;
    return restarter;
}

// Starts a new instance, then ends this process with exit code -1 through _Exit, which runs no
// destructors or atexit handlers.
void RestartProgram(const QString& programPath)
{
    StartProgramFile(programPath);
    // Flushes every C output stream, because _Exit does not.
    std::fflush(nullptr);
    std::_Exit(-1);
}

// Full path of the settings file in the program's folder; SaveSettings takes a byte copy of it
// here and restores that copy on failure.
QString IniPath()
{
    return GetModuleFolder() + AppText::IniFile;
}

} // namespace

Dialog_IpCfg::Dialog_IpCfg(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(AppText::IpCfgTitle);
    setMinimumWidth(440);
    m_radioNetwork = new QRadioButton(AppText::NetworkInstance, this);
    m_btnPostgreSql = new QPushButton(AppText::TestDatabase, this);
    // Made checkable so the push button can sit in the same exclusive QButtonGroup as the two
    // radio buttons.
    m_btnPostgreSql->setCheckable(true);
    m_radioAccess = new QRadioButton(AppText::AccessDatabase, this);
    auto* kinds = new QButtonGroup(this);
    kinds->addButton(m_radioNetwork, IdNetwork);
    kinds->addButton(m_btnPostgreSql, IdPostgreSql);
    kinds->addButton(m_radioAccess, IdAccess);
    connect(m_radioNetwork, &QRadioButton::clicked, this, &Dialog_IpCfg::OnNetworkInstance);
    connect(m_btnPostgreSql, &QPushButton::clicked, this, &Dialog_IpCfg::OnPostgreSqlInstance);
    connect(m_radioAccess, &QRadioButton::clicked, this, &Dialog_IpCfg::OnAccessDatabase);

    auto* grid = new QGridLayout(this);
    auto* kindRow = new QHBoxLayout;
    kindRow->addWidget(m_radioNetwork);
    kindRow->addWidget(m_btnPostgreSql);
    kindRow->addWidget(m_radioAccess);
    grid->addLayout(kindRow, 0, 0, 1, 3);
    int row = 1;
    // Puts a label and an edit on the current row, with the edit spanning columns 1 and 2, then
    // advances the shared row counter; the label is returned so the network labels can be
    // collected.
    const auto addField = [&](const QString& label, QLineEdit*& edit) {
        auto* text = new QLabel(label, this);
        edit = new QLineEdit(this);
        grid->addWidget(text, row, 0);
        grid->addWidget(edit, row, 1, 1, 2);
        ++row;
        return text;
    };
    // A braced list is evaluated left to right, so the fields take rows 1 to 5 in the order
    // written.
    m_networkLabels = {addField(AppText::AddressLabel, m_editAddress), addField(AppText::PortLabel, m_editPort),
                       addField(AppText::DatabaseLabel, m_editDatabase), addField(AppText::UserLabel, m_editUser),
                       addField(AppText::PassLabel, m_editPassword)};
    m_editPassword->setEchoMode(QLineEdit::Password);
    m_labelPath = new QLabel(AppText::PathLabel, this);
    m_editPath = new QLineEdit(this);
    m_btnBrowse = new QPushButton(AppText::Browse, this);
    connect(m_btnBrowse, &QPushButton::clicked, this, &Dialog_IpCfg::OnBrowse);
    grid->addWidget(m_labelPath, row, 0);
    grid->addWidget(m_editPath, row, 1);
    grid->addWidget(m_btnBrowse, row, 2);
    ++row;
    m_btnOk = new QPushButton(AppText::TestAndSave, this);
    auto* cancel = new QPushButton(AppText::Cancel, this);
    connect(m_btnOk, &QPushButton::clicked, this, &Dialog_IpCfg::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_btnOk);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, row, 0, 1, 3);
    // Called last because it reads and changes widgets created above.
    OnInitDialog();
}

void Dialog_IpCfg::SetRestarter(Restarter restarter)
{
    // Replaces the restarter for every later OnOK, in any instance.
    CurrentRestarter() = std::move(restarter);
}

void Dialog_IpCfg::OnInitDialog()
{
    // Read only so SaveSettings can write it back unchanged.
    m_strAppName = ReadIniString(AppText::IniFile, AppText::IniSection, AppText::IniAppName);
    const QString kindText = ReadIniString(AppText::IniFile, AppText::IniSection, AppText::IniDbType);
    // toInt gives 0 for empty or non-numeric text, so, for example, "" or "5" both end up as kind
    // 1.
    m_nKind = kindText.toInt();
    if (m_nKind != 2 && m_nKind != 3)
        m_nKind = 1;
    // Sets the checked button and the read-only states before any text is filled in.
    ChooseKind(m_nKind);
    const QString text = UnscrambleText(
        ReadScrambledIniString(AppText::IniFile, AppText::IniSection, AppText::IniName), kScrambleKey);
    // For the file kind, the prefix and the known password parts are stripped to leave the file
    // path; text without the prefix leaves the path empty. Nothing is hidden, so every kind stays
    // selectable.
    if (m_nKind == 2) {
        QString path = text;
        if (path.contains(AppText::AccessPrefix)) {
            path.remove(AppText::AccessPrefix);
            path.remove(AppText::AccessPassword);
            path.remove(AppText::AccessPasswordOld);
            path.remove(AppText::AccessPasswordEmpty);
            m_editPath->setText(path);
        }
        return;
    }
    // Without stored settings every kind is offered as it stands.
    if (kindText != QStringLiteral("1") && kindText != QStringLiteral("3"))
        return;
    // An installation on a database server is not switched to a file.
    for (QWidget* access : {static_cast<QWidget*>(m_radioAccess), static_cast<QWidget*>(m_labelPath),
                            static_cast<QWidget*>(m_editPath)})
        access->hide();
    m_radioNetwork->setText(AppText::FillInParameters);
    // The default port stays unless the text below supplies one.
    m_editPort->setText(AppText::DefaultPort);
    const bool hosted = IsDbLookupServiceText(text);
    if (text.contains(AppText::SqlServerServer) || hosted) {
        // Only host, port and database are filled in; user and password stay empty and must be
        // typed again, because OnOK requires all five.
        const DbServerFields fields = SqlServerFieldsOf(text);
        m_editAddress->setText(fields.host);
        m_editPort->setText(fields.port);
        m_editDatabase->setText(fields.database);
        if (hosted || fields.host.contains(AppText::ServiceAddressPath)) {
            m_editAddress->setText(AppText::HostedInstance);
            m_editPort->clear();
        }
    }
}

// Fields are switched between editable and read-only, not hidden; only the Browse button's
// visibility changes.
void Dialog_IpCfg::ShowNetworkFields(bool shown)
{
    for (QLineEdit* edit : {m_editAddress, m_editPort, m_editDatabase, m_editUser, m_editPassword})
        edit->setReadOnly(!shown);
    m_editPath->setReadOnly(shown);
    m_btnBrowse->setVisible(!shown);
}

void Dialog_IpCfg::ChooseKind(int kind)
{
    m_nKind = kind;
    ShowNetworkFields(kind != 2);
    (kind == 1 ? static_cast<QAbstractButton*>(m_radioNetwork)
     : kind == 3 ? static_cast<QAbstractButton*>(m_btnPostgreSql)
                 : static_cast<QAbstractButton*>(m_radioAccess))
        ->setChecked(true);
}

void Dialog_IpCfg::OnNetworkInstance()
{
    ChooseKind(1);
}

void Dialog_IpCfg::OnPostgreSqlInstance()
{
    ChooseKind(3);
}

void Dialog_IpCfg::OnAccessDatabase()
{
    ChooseKind(2);
}

void Dialog_IpCfg::OnBrowse()
{
    const QString path = QFileDialog::getOpenFileName(this, QString(), QString(), AppText::BrowseFilter, nullptr,
                                                      QFileDialog::ReadOnly);
    // A cancelled file dialog returns an empty path and leaves the field as it was.
    if (!path.isEmpty())
        m_editPath->setText(path);
}

void Dialog_IpCfg::OnOK()
{
    QString storedText;
    QString testText;
    if (m_nKind == 2) {
        const QString path = m_editPath->text();
        if (path.isEmpty()) {
            ShowMessage(AppText::NoAccessPath);
            return;
        }
        // For a file database the stored text and the test text are the same.
        storedText = AppText::AccessPrefix + path + AppText::AccessPassword;
        testText = storedText;
    } else {
        const QString address = m_editAddress->text();
        const QString port = m_editPort->text();
        const QString database = m_editDatabase->text();
        const QString user = m_editUser->text();
        const QString password = m_editPassword->text();
        if (address.isEmpty() || port.isEmpty() || database.isEmpty() || user.isEmpty() || password.isEmpty()) {
            ShowMessage(AppText::IncompleteSettings);
            return;
        }
        // Kind 1 builds SQL Server text; any other network kind builds PostgreSQL text.
        const auto fill = [&](const QString& host) {
            return m_nKind == 1 ? SqlServerStoredText(host, port, database, user, password)
                                : PostgreSqlStoredText(host, port, database, user, password);
        };
        // A lookup-service address is stored as typed, while the test text is fetched from the
        // service, trimmed and unscrambled with the same key.
        if (IsDbLookupServiceText(address)) {
            storedText = address;
            testText = UnscrambleText(DbFetchText(address.trimmed()).trimmed(), kScrambleKey);
        } else {
            // A slash at index 2 or later makes the address fetched for the test host: "a/b"
            // (slash at index 1) is used as typed, while "abc/d" (index 3) is fetched. The stored
            // text keeps the address as typed.
            const QString host = address.indexOf(u'/', 2) >= 0 ? DbFetchText(address).trimmed() : address;
            storedText = fill(address);
            testText = fill(host);
        }
    }

    // The length is measured on the ini value the scrambled text becomes, before any connection
    // test, so an oversize value never reaches the file.
    if (IniValueOfScrambled(ScrambleText(storedText, kScrambleKey)).size() > IniValueMaxLength) {
        ShowMessage(AppText::SettingsTooLong);
        return;
    }
    // A local test connection, closed whether or not the probe worked.
    CDbConnection db;
    const bool opened = ConnectAndProbe(db, testText);
    db.Close();
    if (!opened) {
        ShowMessage(AppText::CannotConnect);
        return;
    }
    QString failure;
    if (!SaveSettings(storedText, failure)) {
        // The writer's reason, when there is one, follows on a new line.
        ShowMessage(failure.isEmpty() ? AppText::NotSaved : AppText::NotSaved + u'\n' + failure);
        return;
    }
    ShowMessage(AppText::Saved);
    // The program starts again under the name it runs by ("tembra" or "Tembra").
    const QString program = GetModulePath();
    // An installed restarter replaces the process exit.
    if (CurrentRestarter())
        CurrentRestarter()(program);
    else
        RestartProgram(program);
}

bool Dialog_IpCfg::SaveSettings(const QString& storedText, QString& failure)
{
    QFile file(IniPath());
    // Decides the rollback below: a new file is removed, an existing one gets its old bytes back.
    const bool existed = file.exists();
    QByteArray before;
    if (existed) {
        // Unreadable settings are not written over (WriteIniString refuses too).
        if (!file.open(QIODevice::ReadOnly))
            return false;
        before = file.readAll();
        file.close();
    }
    const QString scrambled = ScrambleText(storedText, kScrambleKey);
    // Written escaped where scrambling made a character a line loses, which lost the setting.
    const bool written
        = WriteIniString(AppText::IniFile, AppText::IniSection, AppText::IniDbType, QString::number(m_nKind), &failure)
        && WriteScrambledIniString(AppText::IniFile, AppText::IniSection, AppText::IniName, scrambled, &failure)
        && WriteIniString(AppText::IniFile, AppText::IniSection, AppText::IniAppName, m_strAppName, &failure);
    // The read-back checks the connection text and the kind; the app name is not compared.
    if (written && ReadScrambledIniString(AppText::IniFile, AppText::IniSection, AppText::IniName) == scrambled
        && ReadIniString(AppText::IniFile, AppText::IniSection, AppText::IniDbType) == QString::number(m_nKind))
        return true;
    // Settings not all written, or that do not read back, are not left half in place.
    if (!existed)
        QFile::remove(IniPath());
    else
        WriteFileDurably(IniPath(), before, nullptr, DurableWrite::InPlaceWhenFolderIsClosed);
    return false;
}
