// The menu and form data merge at start-up with 100, 300 and 1,000 changed
// forms, on SQLite, against the update service on 127.0.0.1: the whole stage
// (its downloads and their files, the dump, the staging and the merge),
// beside a plain reference doing the same work written plainly: one network
// access manager fetching the same files into plain files, and the same
// staging and merge through QSqlQuery in one transaction. Each run offers the
// other of two menu versions, whose every entry differs from the installed
// one, so that every run fetches every form.
#include "MenuDataMerge.h"
#include "QtBenchmarkMain.h"
#include "UpdateServiceServer.h"
#include "UpdateTestSupport.h"
#include "UpdateTexts.h"
#include "db/DbConnection.h"
#include "db/DbSchema.h"
#include "db/tests/DbTestDatabase.h"
#include "text/Cp936.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUrl>
#include <benchmark/benchmark.h>

#include <iconv.h>

#include <memory>

namespace {

// Size of each served form file; all forms share the same bytes.
constexpr int kFormBytes = 4096;
const QString kAppId = QStringLiteral("2f1c7c1e-0d7a-4c55-9a3e-6f0e2b7d9a11");
const QString kTime = QStringLiteral("2024-01-02 03:04:05");
// The four texts the plain reference fetches before dumping the installed menu.
const QStringList kTexts = {UpdateTexts::MenuFile, UpdateTexts::ButtonFile, UpdateTexts::BeforeScriptFile,
                            UpdateTexts::AfterScriptFile};

// An installation with `forms` menu entries and the service offering two
// versions of them, each naming every entry anew.
class MergeFixture
{
public:
    // Every setup step is chained into m_bReady with &&, so after the first failure the remaining
    // inserts are not run. The database is SQLite (kind 2) in its own folder, and each installed
    // entry is a level-2 leaf whose name differs from both offered versions.
    explicit MergeFixture(int forms) : m_nForms(forms), m_database(2)
    {
        m_installation.programFolder = m_folder.path();
        m_installation.connectText = m_database.ConnectText();
        m_installation.dbType = QStringLiteral("2");
        m_installation.appId = kAppId;
        CDbConnection db;
        db.SetConnectString(m_database.ConnectText());
        m_bReady = db.Connect() && db.ExecuteScript(DbSchemaScript(2))
            && db.ExecuteCommand(QStringLiteral("INSERT INTO c_app(uid_0,app_0,ver_1) VALUES(1,?,'0')"), {kAppId});
        QByteArray form(kFormBytes, Qt::Uninitialized);
        // Fixed filler: byte i is i*131 mod 251, so for example i = 2 gives 262 mod 251 = 11.
        for (int i = 0; i < kFormBytes; ++i)
            form[i] = char(i * 131 % 251);
        QString buttons;
        for (int uid = 1; uid <= forms; ++uid) {
            m_bReady = m_bReady && db.ExecuteCommand(QStringLiteral("INSERT INTO c_menu_dh(uid_0,level_0,leaf_0,order_0,pUid_0,name_0,"
                                                                    "update_user_uid_0,update_time_0) VALUES(?,2,1,?,0,?,1,?)"),
                                                     {uid, uid, QStringLiteral("旧菜单%1").arg(uid), kTime});
            // Four comma fields per line, matching the four placeholders of the plain merge's
            // button staging insert.
            buttons += QStringLiteral("%1,%1,1001,保存\n").arg(uid);
            m_service.Serve(Target(UpdateTexts::FormFile.arg(uid)), form);
        }
        db.Close();
        // Two menu versions with eight comma fields per line, matching the eight placeholders of
        // the menu staging insert.
        for (const QString& name : {QStringLiteral("甲"), QStringLiteral("乙")}) {
            QString menu;
            for (int uid = 1; uid <= forms; ++uid)
                menu += QStringLiteral("%1,2,1,%1,0,菜单%2%1,1,%3\n").arg(QString::number(uid), name, kTime);
            m_menus.append(ToCp936(menu));
        }
        m_service.Serve(Target(UpdateTexts::ButtonFile), ToCp936(buttons));
        m_service.Serve(Target(UpdateTexts::BeforeScriptFile), QByteArray());
        m_service.Serve(Target(UpdateTexts::AfterScriptFile), QByteArray());
    }

    bool Ready() const { return m_bReady && !m_database.ConnectText().isEmpty(); }
    int Forms() const { return m_nForms; }

    // Offers the next version; its number.
    QString Offer()
    {
        // The installation claims the count before the increment, and the returned version is one
        // higher. The first call installs 0, offers 1 and serves m_menus[1]; the second installs
        // 1, offers 2 and serves m_menus[0], so consecutive runs alternate between the two menus.
        m_installation.menuVersion = QString::number(m_nVersion);
        ++m_nVersion;
        m_service.Serve(Target(UpdateTexts::MenuFile), m_menus[m_nVersion % 2]);
        return QString::number(m_nVersion);
    }

    QString Target(const QString& name) const
    {
        return QStringLiteral("/service/dl.aspx?type=2&app_id=%1&id=%2").arg(kAppId, name);
    }
    QString Url(const QString& name) const { return QStringLiteral("http://") + m_service.Host() + Target(name); }
    // The folder and the file name are joined with no separator added.
    QString DatabaseFile() const { return m_database.Folder() + QStringLiteral("test.mdb"); }

    const UpdateInstallation& Installation() const { return m_installation; }
    QString Host() const { return m_service.Host(); }

private:
    int m_nForms;
    TempFolder m_folder;
    DbTestDatabase m_database;
    UpdateServiceServer m_service;
    UpdateInstallation m_installation;
    QList<QByteArray> m_menus;
    // Counts the offers made; its parity picks the menu served.
    int m_nVersion = 0;
    bool m_bReady = false;
};

// The fixture and seams are made once per argument, outside the timed loop. Each iteration offers
// the next version to a fresh CMenuDataMerge and stops the benchmark on any outcome but Merged;
// items counted are forms merged.
void BM_MenuMerge(benchmark::State& state)
{
    MergeFixture fixture(int(state.range(0)));
    if (!fixture.Ready()) {
        state.SkipWithError("the installation could not be made");
        return;
    }
    RecordingSeams seams(fixture.Installation().programFolder);
    for (auto _ : state) {
        const QString version = fixture.Offer();
        CMenuDataMerge merge(fixture.Installation(), fixture.Host(), seams);
        if (merge.Run(version) != CMenuDataMerge::Outcome::Merged) {
            state.SkipWithError("the merge did not merge");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * fixture.Forms());
}

// Text converted between code pages by iconv itself.
QByteArray PlainIconv(const char* to, const char* from, const QByteArray& in)
{
    QByteArray out;
    const iconv_t converter = iconv_open(to, from);
    if (converter == iconv_t(-1))
        return out;
    // Room for twice the input plus 16 bytes: a two-byte CP936 character becomes three UTF-8
    // bytes, so doubling covers both directions. Any iconv failure, including running out of room,
    // yields an empty result.
    out.resize(in.size() * 2 + 16);
    char* inPtr = const_cast<char*>(in.constData());
    size_t inLeft = size_t(in.size());
    char* outPtr = out.data();
    size_t outLeft = size_t(out.size());
    const bool done = iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft) != size_t(-1);
    iconv_close(converter);
    // Keeps only the bytes written, the allotted size minus what was left.
    out.resize(done ? out.size() - qsizetype(outLeft) : 0);
    return out;
}

// The same work written plainly.
class PlainMerge
{
public:
    explicit PlainMerge(MergeFixture& fixture) : m_fixture(fixture) {}

    // Fetches the four texts, merges through a QSQLITE connection of a fixed name, and removes the
    // update folder so the next run starts empty. The QSqlDatabase handle lives in the inner
    // block, so none is left when removeDatabase drops the connection.
    bool Run(const QString& version)
    {
        const QString folder = m_fixture.Installation().UpdateFolder();
        QDir().mkpath(folder);
        for (const QString& name : kTexts)
            if (!Fetch(name, folder))
                return false;
        bool merged = false;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("plain merge"));
            db.setDatabaseName(m_fixture.DatabaseFile());
            merged = db.open() && Merge(db, folder, version);
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("plain merge"));
        QDir(folder).removeRecursively();
        return merged;
    }

private:
    bool Fetch(const QString& name, const QString& folder)
    {
        QNetworkReply* reply = m_manager.get(QNetworkRequest(QUrl(m_fixture.Url(name))));
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // Blocks in a local event loop until the reply finishes; the file is written even when the
        // body is empty.
        loop.exec();
        const bool ok = reply->error() == QNetworkReply::NoError;
        QFile file(folder + name);
        const bool written = ok && file.open(QIODevice::WriteOnly) && file.write(reply->readAll()) >= 0;
        reply->deleteLater();
        return written;
    }

    static QString Text(const QString& path)
    {
        QFile file(path);
        // Reads a CP936 file and decodes it through UTF-8; an unreadable file gives an empty
        // string.
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(PlainIconv("UTF-8", "CP936", file.readAll()))
                                               : QString();
    }

    bool Merge(QSqlDatabase& db, const QString& folder, const QString& version)
    {
        QSqlQuery query(db);
        QStringList rows;
        // Dumps the installed menu's eight columns as comma-joined rows, written CRLF-joined in
        // CP936, then uses those rows as a set. An offered line not found verbatim counts as
        // changed, and its first field, the uid, names the form to fetch. In this fixture every
        // line differs, so every form is fetched.
        query.exec(UpdateTexts::SelectMenuDump);
        while (query.next()) {
            QStringList fields;
            for (int i = 0; i < 8; ++i)
                fields << query.value(i).toString();
            rows << fields.join(u',');
        }
        QFile dump(folder + UpdateTexts::MenuDumpFile);
        const QByteArray dumped = PlainIconv("CP936", "UTF-8", rows.join(QStringLiteral("\r\n")).toUtf8());
        if (!dump.open(QIODevice::WriteOnly) || dump.write(dumped) < 0)
            return false;
        dump.close();
        const QSet<QString> installed(rows.begin(), rows.end());
        const QStringList lines = Text(folder + UpdateTexts::MenuFile).split(u'\n', Qt::SkipEmptyParts);
        QStringList changed;
        for (const QString& line : lines)
            if (!installed.contains(line))
                changed << line.section(u',', 0, 0);
        for (const QString& uid : changed)
            if (!Fetch(UpdateTexts::FormFile.arg(uid), folder))
                return false;

        // Staging and merge run in one transaction; single statement results are not checked, only
        // the commit's.
        db.transaction();
        query.exec(UpdateTexts::EmptyButtonStagingAccess);
        query.prepare(QStringLiteral("INSERT INTO c_menu_button_down(uid_0,menu_uid_0,button_id_0,value_0) VALUES(?,?,?,?)"));
        for (const QString& line : Text(folder + UpdateTexts::ButtonFile).split(u'\n', Qt::SkipEmptyParts)) {
            // Fields bind positionally, in the column order of the prepared insert.
            for (const QString& field : line.split(u','))
                query.addBindValue(field);
            query.exec();
        }
        query.exec(UpdateTexts::EmptyMenuStagingAccess);
        query.prepare(QStringLiteral("INSERT INTO c_menu_dh_down(uid_0,level_0,leaf_0,order_0,pUid_0,name_0,"
                                     "update_user_uid_0,update_time_0) VALUES(?,?,?,?,?,?,?,?)"));
        for (const QString& line : lines) {
            for (const QString& field : line.split(u','))
                query.addBindValue(field);
            query.exec();
        }
        query.prepare(QStringLiteral("UPDATE c_menu_dh_down SET form_0=? WHERE uid_0=?"));
        // Attaches each changed uid's downloaded form bytes to its staged row.
        for (const QString& uid : changed) {
            QFile form(folder + UpdateTexts::FormFile.arg(uid));
            form.open(QIODevice::ReadOnly);
            query.addBindValue(form.readAll());
            query.addBindValue(uid);
            query.exec();
        }
        // The merge statements run in this order, with the offered version substituted, and the
        // menu staging table is emptied again at the end.
        for (const QString& statement :
             {UpdateTexts::MergeCarryFormsAccess, UpdateTexts::MergeEmptyMenuAccess, UpdateTexts::MergeFillMenuAccess,
              UpdateTexts::MergeEmptyButtonsAccess, UpdateTexts::MergeFillButtonsAccess,
              UpdateTexts::MergeStoreVersionAccess.arg(version), UpdateTexts::EmptyMenuStagingAccess})
            query.exec(statement);
        return db.commit();
    }

    MergeFixture& m_fixture;
    // One access manager serves every fetch across all runs.
    QNetworkAccessManager m_manager;
};

// Same setup as BM_MenuMerge, timing the plain reference instead.
void BM_PlainMenuMerge(benchmark::State& state)
{
    MergeFixture fixture(int(state.range(0)));
    if (!fixture.Ready()) {
        state.SkipWithError("the installation could not be made");
        return;
    }
    PlainMerge plain(fixture);
    for (auto _ : state) {
        if (!plain.Run(fixture.Offer())) {
            state.SkipWithError("the plain merge did not merge");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * fixture.Forms());
}

} // namespace

BENCHMARK(BM_MenuMerge)->ArgName("forms")->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainMenuMerge)->ArgName("forms")->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);
