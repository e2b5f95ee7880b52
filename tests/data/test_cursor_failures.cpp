// Cursors that cannot open, closed cursors, and writes that the file refuses.
#include "CursorFixture.h"
#include "data/engines/sqlite/SqliteEngine.h"
#include "data/engines/sqlite/SqliteTypes.h"
#include "data/engines/sqlite/WriteTurnstile.h"

#include <QFile>
#include <fcntl.h>
#include <linux/fs.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

using namespace kavelon;
using namespace kavelon::test;

using CursorFailures = CursorTest;

namespace {
// Exercises TableCursor when things go wrong: a cursor that never opened or was closed, declared
// fields that do not fit the table, rows changed elsewhere, read-only tables and files, folder and
// file locks, and database files moved away under the program. Most tests build cursors through
// the CursorTest fixture (open, addClient, db, connection) or by hand with setConnection,
// setTableName and declareFields before Open. They then provoke the failure and compare the text
// errorOf captures, along with the cursor's State afterwards. Refusals made by the cursor itself
// carry its name, such as "ADOTable1", as a prefix. Tests that change process-wide settings
// (Engine::setLockWait, file permissions, the folder lock) set them back before they end. name is
// the client name column that the tests edit.
const QString name = QStringLiteral("Наименование");
}

TEST_F(CursorFailures, closedCursorRefusesEveryOperation) {
    // Dropping the table first makes Open fail, so everything after this runs against a cursor
    // that never opened.
    db.exec(QStringLiteral("DROP TABLE \"Журнал\""));
    auto journal = std::make_unique<TableCursor>(QStringLiteral("ADOTable1"));
    journal->setConnection(&connection);
    journal->setTableName(schema::journalTable);
    journal->declareFields(schema::journal().columns);
    // The open failure names the missing table and the database file's path, and unlike the
    // cursor's own refusals it is not prefixed with the cursor name.
    const QString opening = errorOf([&] { journal->Open(); });
    EXPECT_TRUE(opening.contains(QStringLiteral("no table \"Журнал\""))) << opening.toStdString();
    EXPECT_TRUE(opening.contains(db.path()));
    EXPECT_FALSE(opening.startsWith(QStringLiteral("ADOTable1")));
    EXPECT_EQ(journal->State(), dsInactive);

    const QString closed =
        QStringLiteral("ADOTable1: Cannot perform this operation on a closed dataset");
    // Every navigation, editing and counting call gets the same closed-dataset refusal.
    for (auto op : std::vector<std::function<void()>>{
             [&] { journal->Insert(); }, [&] { journal->Append(); }, [&] { journal->Edit(); },
             [&] { journal->Delete(); }, [&] { journal->Requery(); }, [&] { journal->First(); },
             [&] { journal->Last(); }, [&] { journal->MoveBy(2); }, [&] { journal->Next(); },
             [&] { journal->Prior(); }, [&] { journal->RecordCount(); }})
        EXPECT_EQ(errorOf(op), closed);
    // Post and field assignments are refused as not editing rather than as closed. Cancel raises
    // nothing, and reading still answers: a null field, RecNo -1 and rowCount 0.
    EXPECT_EQ(errorOf([&] { journal->Post(); }),
              QStringLiteral("ADOTable1: Dataset not in edit or insert mode"));
    EXPECT_EQ(errorOf([&] { journal->FieldByName(QStringLiteral("Сумма")).setAsInteger(1); }),
              QStringLiteral("ADOTable1: Dataset not in edit or insert mode"));
    EXPECT_EQ(errorOf([&] { journal->Cancel(); }), QString());
    EXPECT_TRUE(journal->FieldByName(QStringLiteral("Сумма")).IsNull());
    EXPECT_EQ(journal->RecNo(), -1);
    EXPECT_EQ(journal->rowCount(), 0);
}

TEST_F(CursorFailures, declaredFieldsMustMatchTheTable) {
    // The table is rebuilt with "Межд ВУ" declared SMALLINT and without the last column of the
    // schema.
    db.exec(QStringLiteral("DROP TABLE \"Водители\"; CREATE TABLE \"Водители\" (\"Код\" INTEGER "
                           "PRIMARY KEY AUTOINCREMENT, "
                           "\"ФИО\" VARCHAR(50), \"№ ВУ\" SMALLINT, \"Межд ВУ\" SMALLINT, \"Адрес "
                           "прописки\" VARCHAR(40), "
                           "\"Контактный телефон\" INTEGER)"));
    auto cursor = std::make_unique<TableCursor>(QStringLiteral("ADOTable1"));
    cursor->setConnection(&connection);
    cursor->setTableName(schema::driversTable);
    std::vector<ColumnSchema> declared = schema::drivers().columns;
    declared.pop_back(); // "Автомобиль" is missing from this file
    // With the last declared column dropped, the first problem Open meets is the kind of "Межд
    // ВУ".
    cursor->declareFields(declared);
    // Integers of another width bind; a boolean over a small integer does not.
    EXPECT_EQ(
        errorOf([&] { cursor->Open(); }),
        QStringLiteral(
            "ADOTable1: Type mismatch for field 'Межд ВУ', expecting: Boolean actual: SmallInt"));
    cursor->declareFields(schema::drivers().columns);
    declared = schema::drivers().columns;
    // Removing the fourth declared column leaves no mismatch to report, so Open now names the
    // declared column the table lacks. The cursor stays inactive after either failure.
    declared.erase(declared.begin() + 3);
    cursor->declareFields(declared);
    EXPECT_EQ(errorOf([&] { cursor->Open(); }),
              QStringLiteral("ADOTable1: Field 'Автомобиль' not found"));
    EXPECT_FALSE(cursor->Active());

    // Each declared SQL type here is reported as a different "actual" kind: REAL as Float,
    // CURRENCY as Currency, TEXT as Memo and BLOB as Blob, while DATE binds to a DateTime
    // declaration.
    db.exec(QStringLiteral("CREATE TABLE \"Прочее\" (\"Сумма\" REAL, \"Вес\" CURRENCY, \"Заметки\" "
                           "TEXT, \"Фото\" BLOB, \"Дата\" DATE)"));
    auto other = std::make_unique<TableCursor>(QStringLiteral("ADOTable2"));
    other->setConnection(&connection);
    other->setTableName(QStringLiteral("Прочее"));
    other->declareFields({{QStringLiteral("Сумма"), FieldKind::Integer, 0, 10, false}});
    EXPECT_EQ(errorOf([&] { other->Open(); }),
              QStringLiteral(
                  "ADOTable2: Type mismatch for field 'Сумма', expecting: Integer actual: Float"));
    other->declareFields({{QStringLiteral("Вес"), FieldKind::Integer, 0, 10, false}});
    EXPECT_TRUE(errorOf([&] { other->Open(); }).endsWith(QStringLiteral("actual: Currency")));
    // Names match without regard to case, Cyrillic included: "заметки" finds "Заметки" and "ДАТА"
    // finds "Дата", so only the kinds are compared.
    other->declareFields({{QStringLiteral("заметки"), FieldKind::WideString, 20, 20, false}});
    EXPECT_TRUE(errorOf([&] {
                    other->Open();
                }).endsWith(QStringLiteral("expecting: WideString actual: Memo")));
    other->declareFields({{QStringLiteral("Фото"), FieldKind::Boolean, 0, 5, false}});
    EXPECT_TRUE(errorOf([&] { other->Open(); }).endsWith(QStringLiteral("actual: Blob")));
    other->declareFields({{QStringLiteral("ДАТА"), FieldKind::DateTime, 0, 10, false}});
    // An empty error text means Open went through.
    EXPECT_EQ(errorOf([&] { other->Open(); }), QString());
}

TEST_F(CursorFailures, rowChangedOrDeletedElsewhereIsNotOverwritten) {
    addClient(QStringLiteral("А"));
    addClient(QStringLiteral("Б"));
    // Two cursors on one table. Each Post checks that the stored row still equals the row as this
    // cursor read it.
    auto mine = open(schema::clientsTable);
    auto theirs = open(schema::clientsTable, {}, QStringLiteral("ADOTable2"));

    // They change another column of the row: the row is no longer the one I read, and my change
    // of the name is refused too; after reading the rows again it goes through.
    theirs->Edit();
    theirs->FieldByName(QStringLiteral("Адрес")).setAsString(QStringLiteral("Омск"));
    theirs->Post();
    mine->Edit();
    mine->FieldByName(name).setAsString(QStringLiteral("А1"));
    EXPECT_TRUE(errorOf([&] { mine->Post(); }).contains(QStringLiteral("changed or deleted")));
    // Cancel drops the refused edit, and Requery reads the row with the new address, after which
    // the same change matches and is posted.
    mine->Cancel();
    mine->Requery();
    mine->Edit();
    mine->FieldByName(name).setAsString(QStringLiteral("А1"));
    mine->Post();

    // They, having seen my change, change the name again, while I still change the one I read.
    EXPECT_TRUE(errorOf([&] {
                    // The comma operator runs Edit, the assignment and Post as one expression.
                    // Post fails because theirs read the row before mine changed it to "А1".
                    theirs->Edit(), theirs->FieldByName(name).setAsString(QStringLiteral("А0")),
                        theirs->Post();
                }).contains(QStringLiteral("changed or deleted")));
    theirs->Cancel();
    theirs->Requery();
    theirs->Edit();
    theirs->FieldByName(name).setAsString(QStringLiteral("А2"));
    theirs->Post();
    mine->Edit();
    EXPECT_EQ(mine->FieldByName(name).AsString(), QStringLiteral("А1"));
    mine->FieldByName(name).setAsString(QStringLiteral("А3"));
    const QString refusal = errorOf([&] { mine->Post(); });
    EXPECT_TRUE(refusal.contains(QStringLiteral("changed or deleted by another user")))
        << refusal.toStdString();
    // A refused Post leaves the cursor editing with the typed value kept, so the change can be
    // cancelled or tried again.
    EXPECT_EQ(mine->State(), dsEdit);
    EXPECT_EQ(mine->FieldByName(name).AsString(), QStringLiteral("А3"));
    mine->Cancel();
    mine->Requery();
    // After Cancel and Requery, mine shows theirs' "А2" together with the address from the first
    // round.
    EXPECT_EQ(mine->FieldByName(name).AsString(), QStringLiteral("А2"));
    EXPECT_EQ(mine->FieldByName(QStringLiteral("Адрес")).AsString(), QStringLiteral("Омск"));

    // A row deleted elsewhere can be neither changed nor deleted again; the state stays.
    theirs->Last();
    mine->Last();
    theirs->Delete();
    mine->Edit();
    mine->FieldByName(name).setAsString(QStringLiteral("Б1"));
    EXPECT_TRUE(errorOf([&] { mine->Post(); }).contains(QStringLiteral("changed or deleted")));
    EXPECT_TRUE(errorOf([&] { mine->Delete(); }).contains(QStringLiteral("changed or deleted")));
    EXPECT_EQ(mine->State(), dsEdit);
    // RecordCount counts the rows as read, so the row deleted elsewhere is still counted until a
    // Requery.
    EXPECT_EQ(mine->RecordCount(), 2);
    mine->Cancel();
    // A row changed elsewhere since it was read is not deleted either.
    theirs->First();
    theirs->Edit();
    theirs->FieldByName(QStringLiteral("Телефон")).setAsString(QStringLiteral("112"));
    theirs->Post();
    // mine's copy of the first row dates from its Requery, which came before theirs changed the
    // phone, so its Delete is refused.
    mine->First();
    EXPECT_TRUE(errorOf([&] { mine->Delete(); }).contains(QStringLiteral("changed or deleted")));
    // A fresh cursor sees a single row: only theirs' Delete of "Б" took place.
    EXPECT_EQ(open(schema::clientsTable)->RecordCount(), 1);
}

TEST_F(CursorFailures, datesWrittenDifferentlyStillMatchTheirRow) {
    // A date written by another program without the time of day is the same instant.
    db.exec(QStringLiteral(
        "INSERT INTO \"Журнал\" (\"Отправка\", \"Сумма\") VALUES ('2024-01-05', 10)"));
    auto journal = open(schema::journalTable);
    EXPECT_EQ(journal->FieldByName(QStringLiteral("Отправка")).AsDateTime().date(),
              QDate(2024, 1, 5));
    // Post and the Delete after it find the row by its stored values. Had '2024-01-05' not
    // compared equal to midnight of that day, Post would have been refused as changed or deleted.
    journal->Edit();
    journal->FieldByName(QStringLiteral("Отправка"))
        .setAsDateTime(DateTime::fromQDate(QDate(2024, 1, 6)));
    journal->Post();
    journal->Delete();
    EXPECT_EQ(open(schema::journalTable)->RecordCount(), 0);
}

TEST_F(CursorFailures, requeryOfVanishedTableClosesTheCursor) {
    addClient(QStringLiteral("А"));
    auto clients = open(schema::clientsTable);
    // The table vanishes under a cursor that is already open and browsing.
    db.exec(QStringLiteral("DROP TABLE \"Клиенты\""));
    const QString message = errorOf([&] { clients->Requery(); });
    EXPECT_FALSE(message.isEmpty());
    EXPECT_FALSE(message.endsWith(QLatin1Char('.')));
    // A failed Requery closes the cursor, which from then on refuses like one that never opened.
    EXPECT_EQ(clients->State(), dsInactive);
    EXPECT_EQ(errorOf([&] { clients->First(); }),
              QStringLiteral("ADOTable1: Cannot perform this operation on a closed dataset"));
}

TEST_F(CursorFailures, rowsThatCannotBeChangedRefuseEditing) {
    addClient(QStringLiteral("А"));
    // A filtered view over the clients table: its rows can be read, but the cursor reports that it
    // cannot modify them.
    db.exec(QStringLiteral("CREATE VIEW \"Клиенты на А\" AS SELECT * FROM \"Клиенты\" WHERE "
                           "\"Наименование\" LIKE 'А%'"));
    auto clients = open(QStringLiteral("Клиенты на А"));
    EXPECT_EQ(clients->RecordCount(), 1);
    EXPECT_FALSE(clients->CanModify());
    EXPECT_EQ(errorOf([&] { clients->Insert(); }),
              QStringLiteral("ADOTable1: Cannot modify a read-only dataset"));
    EXPECT_EQ(errorOf([&] { clients->Append(); }),
              QStringLiteral("ADOTable1: Cannot modify a read-only dataset"));
    EXPECT_EQ(errorOf([&] { clients->Edit(); }),
              QStringLiteral("ADOTable1: Cannot modify a read-only dataset"));
    // The refusals leave the cursor browsing, and its fields report themselves read-only.
    EXPECT_EQ(clients->State(), dsBrowse);
    EXPECT_TRUE(clients->FieldByName(name).ReadOnly());
}

namespace {
// Makes a file unwritable even for root (who is not bound by its permissions): the file
// system's immutable flag; false where the file system or the process cannot set it.
bool setImmutable(const QString& path, bool on) {
    // A read-only descriptor is enough for the flag ioctls.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    int flags = 0;
    // The current flags are read first, so setting or clearing touches only the immutable bit and
    // keeps the others.
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}
} // namespace

TEST_F(CursorFailures, readOnlyFileRefusesChanges) {
    addClient(QStringLiteral("А"));
    // Owner-read-only permission is enough to stop writes from a process that is not root.
    QFile::setPermissions(db.path(), QFile::ReadOwner);
    // The destructor of Writable restores the file on every way out of the test, a skip or a
    // failed check included. It clears the immutable flag before resetting the permissions,
    // because the mode of an immutable file cannot be changed.
    struct Writable {
        QString path;
        bool immutable;
        ~Writable() {
            if (immutable)
                setImmutable(path, false);
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        }
    } writableAgain{db.path(), geteuid() == 0 && setImmutable(db.path(), true)};
    if (geteuid() == 0 && !writableAgain.immutable)
        GTEST_SKIP() << "file permissions do not bind root, and this file system cannot make "
                        "the file immutable";
    auto clients = open(schema::clientsTable);
    EXPECT_EQ(clients->RecordCount(), 1);
    // The cursor opens and reads, but Insert and Edit are refused as read-only and the cursor
    // keeps browsing.
    EXPECT_EQ(errorOf([&] { clients->Insert(); }),
              QStringLiteral("ADOTable1: Cannot modify a read-only dataset"));
    EXPECT_EQ(errorOf([&] { clients->Edit(); }),
              QStringLiteral("ADOTable1: Cannot modify a read-only dataset"));
    EXPECT_EQ(clients->State(), dsBrowse);
}

// Another program holds the database folder's lock for long (flock -x . sleep 300): the cursors
// of a start-up and the statements of an operation wait for it once in all, then go ahead on
// the database's own locks until the folder's lock is free again.
TEST_F(CursorFailures, aFolderLockHeldForLongIsWaitedForOnceInAll) {
    // The usual wait is kept so it can be restored at the end, and a short wait keeps the test
    // quick.
    const int usual = Engine::lockWait();
    Engine::setLockWait(200);
    // This descriptor is its own open file description, so the exclusive flock held on it
    // conflicts with any other flock on the folder, including one the engine takes within this
    // process.
    const int folder = ::open(QFile::encodeName(db.folder()).constData(), O_RDONLY | O_DIRECTORY);
    ASSERT_EQ(::flock(folder, LOCK_EX), 0);
    // waitsRunOut is a running count, so the checks compare differences from this starting value.
    const int before = WriteTurnstile::waitsRunOut();
    std::vector<std::unique_ptr<TableCursor>> cursors;
    // Three rounds over every table. Names run ADOTable0, ADOTable1 and so on, taken from the
    // number of cursors opened so far.
    for (int round = 0; round < 3; ++round)
        for (const TableSchema& t : schema::all())
            cursors.push_back(open(t.name, {}, QStringLiteral("ADOTable%1").arg(cursors.size())));
    // cursors[1] belongs to the second table of schema::all() in the first round; the test writes
    // its name field.
    auto& clients = *cursors[1];
    clients.Append();
    clients.FieldByName(name).setAsString(QStringLiteral("При чужом замке"));
    clients.Post();
    // All the cursors opened and the Post together let the wait run out only once.
    EXPECT_EQ(WriteTurnstile::waitsRunOut() - before, 1);
    // Free again: turns are taken as before, and a lock taken anew is waited for anew.
    for (const int lock : {LOCK_UN, LOCK_EX}) {
        ::flock(folder, lock);
        clients.Append();
        clients.FieldByName(name).setAsString(QStringLiteral("Ещё"));
        clients.Post();
    }
    EXPECT_EQ(WriteTurnstile::waitsRunOut() - before, 2);
    ::close(folder);
    Engine::setLockWait(usual);
    // Three rows: the first Append and one from each round of the loop.
    EXPECT_EQ(clients.RecordCount(), 3);
}

TEST_F(CursorFailures, fileRemovedOrReplacedUnderTheProgramIsNamedSoWhenWriting) {
    auto clients = open(schema::clientsTable);
    const QString aside = db.path() + QStringLiteral(".old");
    for (const bool replaced : {false, true}) {
        // In the first round the path is left empty. In the second a copy is put there: a
        // different file with the same contents.
        ASSERT_TRUE(QFile::rename(db.path(), aside));
        if (replaced) {
            ASSERT_TRUE(QFile::copy(aside, db.path()));
        }
        clients->Append();
        clients->FieldByName(name).setAsString(QStringLiteral("Новый"));
        // Post is refused in both rounds with the same explanation.
        const QString refusal = errorOf([&] { clients->Post(); });
        EXPECT_TRUE(refusal.contains(QStringLiteral("replaced or removed")))
            << refusal.toStdString();
        clients->Cancel();
        // Removing whatever now lies at the path (nothing in the first round) and renaming the
        // original back restores the file the cursor opened, for the next round and for the
        // fixture.
        QFile::remove(db.path());
        ASSERT_TRUE(QFile::rename(aside, db.path()));
    }
}

TEST_F(CursorFailures, closedCursorWithoutDeclaredFieldsRefusesAssignmentsAsClosed) {
    // The table is dropped and no fields are declared, so Open fails and the cursor has no fields
    // of its own.
    db.exec(QStringLiteral("DROP TABLE \"Водители\""));
    TableCursor drivers(QStringLiteral("ADOTable1"));
    drivers.setConnection(&connection);
    drivers.setTableName(schema::driversTable);
    EXPECT_FALSE(errorOf([&] { drivers.Open(); }).isEmpty());
    const QString notEditing = QStringLiteral("ADOTable1: Dataset not in edit or insert mode");
    // FieldByName still hands out a field instead of throwing. Assignments to it are refused as
    // not editing, it reads null, names that differ only in case give the same object, and
    // FieldCount stays 0.
    EXPECT_EQ(errorOf([&] { drivers.FieldByName(QStringLiteral("Межд ВУ")).setAsBoolean(true); }),
              notEditing);
    EXPECT_EQ(errorOf([&] { drivers.FieldByName(QStringLiteral("ФИО")).Clear(); }), notEditing);
    EXPECT_TRUE(drivers.FieldByName(QStringLiteral("межд ву")).IsNull());
    EXPECT_EQ(&drivers.FieldByName(QStringLiteral("межд ву")),
              &drivers.FieldByName(QStringLiteral("Межд ВУ")));
    EXPECT_EQ(drivers.FieldCount(), 0);

    // Should it open after all, a field handed out is the column's own; a name the table lacks
    // is not found.
    Field& licence = drivers.FieldByName(QStringLiteral("Межд ВУ"));
    Field& unknown = drivers.FieldByName(QStringLiteral("Нет такого"));
    // The table is recreated from its schema so that the same cursor can open.
    db.exec(sqlite::createStatement(schema::drivers()));
    drivers.Open();
    // After Open, the field handed out while closed is the column's own field with kind Boolean,
    // so the reference taken earlier works for the Append.
    EXPECT_EQ(&drivers.FieldByName(QStringLiteral("Межд ВУ")), &licence);
    EXPECT_EQ(licence.kind(), FieldKind::Boolean);
    drivers.Append();
    licence.setAsBoolean(true);
    // The placeholder for a name the table lacks throws only when used. A new FieldByName for that
    // name, once open, throws straight away.
    EXPECT_EQ(errorOf([&] { unknown.setAsInteger(1); }),
              QStringLiteral("ADOTable1: Field 'Нет такого' not found"));
    drivers.Post();
    EXPECT_TRUE(drivers.FieldByName(QStringLiteral("Межд ВУ")).AsBoolean());
    EXPECT_EQ(errorOf([&] { drivers.FieldByName(QStringLiteral("Нет такого")); }),
              QStringLiteral("ADOTable1: Field 'Нет такого' not found"));
}

TEST_F(CursorFailures, requeryWhileAnotherProgramHoldsTheFileKeepsTheRows) {
    const int usual = Engine::lockWait();
    // The short wait covers adding the first two clients and opening. It is restored before "В" is
    // added, so the cursor holds two rows and stands on "Б" after Next.
    Engine::setLockWait(100);
    addClient(QStringLiteral("А"));
    addClient(QStringLiteral("Б"));
    auto clients = open(schema::clientsTable);
    clients->Next();
    Engine::setLockWait(usual);
    addClient(QStringLiteral("В"));

    // A separate sqlite3 connection to the same file plays the other program. BEGIN EXCLUSIVE
    // holds the file's exclusive lock until COMMIT, so the engine's reads and writes find it busy.
    sqlite3* other = nullptr;
    ASSERT_EQ(
        sqlite3_open_v2(db.path().toUtf8().constData(), &other, SQLITE_OPEN_READWRITE, nullptr),
        SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    const QString busy = errorOf([&] { clients->Requery(); });
    EXPECT_EQ(busy, QStringLiteral("The database file \"%1\" is busy: another program has been "
                                   "writing it for too long; try again")
                        .arg(db.path()));
    // The failed Requery keeps the browse state, the two rows already read and the current row.
    EXPECT_EQ(clients->State(), dsBrowse);
    EXPECT_EQ(clients->RecordCount(), 2);
    EXPECT_EQ(clients->FieldByName(name).AsString(), QStringLiteral("Б"));
    // A change made meanwhile waits for the file as well, and stays pending.
    clients->Edit();
    clients->FieldByName(name).setAsString(QStringLiteral("Б1"));
    // The Post fails with the same busy text, and the edit stays pending.
    EXPECT_EQ(errorOf([&] { clients->Post(); }), busy);
    EXPECT_EQ(clients->State(), dsEdit);

    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // Once COMMIT and close free the file, the pending Post goes through, and Requery now also
    // reads "В".
    clients->Post();
    clients->Requery();
    EXPECT_EQ(clients->RecordCount(), 3);
    // ORDER BY 1 sorts by the name, so the comparison does not depend on row order.
    EXPECT_EQ(db.query(QStringLiteral("SELECT \"Наименование\" FROM \"Клиенты\" ORDER BY 1")),
              (QStringList{QStringLiteral("А"), QStringLiteral("Б1"), QStringLiteral("В")}));
}
