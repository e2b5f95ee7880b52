// Cursors opened on an unchanged file share the rows read once and the list of them; each still
// sees only the rows it read and the changes made through itself until its own Requery.
#include "CursorFixture.h"
#include "data/engines/Engine.h"
#include "data/rows/HeldRows.h"
#include "data/rows/RowList.h"

#include <random>

using namespace kavelon;
using namespace kavelon::test;

using SharedRows = CursorTest;

namespace {
const QString name = QStringLiteral("Наименование");

// Reads each held row's name by index through valueAt, in the order the cursor holds them, without
// moving the cursor.
QStringList names(TableCursor& cursor) {
    QStringList out;
    const int field = cursor.FieldByName(name).index();
    for (int row = 0; row < cursor.rowCount(); ++row)
        out << cursor.valueAt(row, field).toText();
    return out;
}
} // namespace

// sharedRows returns one pointer for as long as the file is unchanged, so comparing pointers tells
// a reused read from a fresh one.
TEST_F(SharedRows, aReadIsSharedOnlyWhileTheFileIsUnchanged) {
    addClient(QStringLiteral("А"));
    connection.Open();
    Engine& engine = connection.engine();
    const EngineTable clients = engine.describe(schema::clientsTable);
    const auto first = engine.sharedRows(clients);
    EXPECT_EQ(engine.sharedRows(clients), first);
    EXPECT_EQ(first->rowCount(), 1);

    // A change committed by another connection: read again.
    addClient(QStringLiteral("Б"));
    const auto afterTheirs = engine.sharedRows(clients);
    EXPECT_NE(afterTheirs, first);
    EXPECT_EQ(afterTheirs->rowCount(), 2);
    EXPECT_EQ(engine.sharedRows(clients), afterTheirs);

    // A change of this connection's own: read again too.
    engine.insert(clients, {{0, Value::text(QStringLiteral("В"))}});
    const auto afterOurs = engine.sharedRows(clients);
    EXPECT_NE(afterOurs, afterTheirs);
    EXPECT_EQ(afterOurs->rowCount(), 3);

    // A write that stores nothing leaves the file, and so the shared rows, as they were.
    EXPECT_THROW(engine.update(clients, 999, {{0, Value::text(QStringLiteral("Г"))}},
                               {{0, Value::text(QStringLiteral("В"))}}),
                 DatabaseError);
    EXPECT_EQ(engine.sharedRows(clients), afterOurs);
}

TEST_F(SharedRows, postsShowOnlyInTheirCursorAndInCursorsOpenedLater) {
    addClient(QStringLiteral("Б"));
    // list names its columns, while dialog names none and uses its own component name.
    auto list = open(schema::clientsTable, schema::clients().columns);
    auto dialog = open(schema::clientsTable, {}, QStringLiteral("ADOTable2"));

    dialog->Append();
    dialog->FieldByName(name).setAsString(QStringLiteral("А"));
    dialog->Post();
    dialog->First();
    dialog->Edit();
    dialog->FieldByName(name).setAsString(QStringLiteral("Б1"));
    dialog->Post();
    // dialog appended "А" after "Б" and then renamed "Б" to "Б1", so it holds Б1 А. list keeps the
    // single row it read.
    EXPECT_EQ(names(*dialog), (QStringList{QStringLiteral("Б1"), QStringLiteral("А")}));
    EXPECT_EQ(names(*list), QStringList{QStringLiteral("Б")});

    // A cursor opened after the posts reads the file anew and sees both changes.
    auto later = open(schema::clientsTable, {}, QStringLiteral("ADOTable3"));
    EXPECT_EQ(names(*later), (QStringList{QStringLiteral("Б1"), QStringLiteral("А")}));

    // Deleting through one cursor leaves the row in the others.
    later->Last();
    later->Delete();
    EXPECT_EQ(names(*later), QStringList{QStringLiteral("Б1")});
    // The delete through later removes "А" from later only.
    EXPECT_EQ(names(*dialog), (QStringList{QStringLiteral("Б1"), QStringLiteral("А")}));
    EXPECT_EQ(names(*list), QStringList{QStringLiteral("Б")});

    // Requery reads the file, where later's delete left only Б1. dialog still holds its own rows.
    list->Requery();
    EXPECT_EQ(names(*list), QStringList{QStringLiteral("Б1")});
    EXPECT_EQ(names(*dialog), (QStringList{QStringLiteral("Б1"), QStringLiteral("А")}));
}

TEST_F(SharedRows, rowsWrittenByAnotherConnectionShowInCursorsOpenedAfterThem) {
    addClient(QStringLiteral("А"));
    auto before = open(schema::clientsTable);
    db.exec(QStringLiteral("UPDATE \"Клиенты\" SET \"Наименование\" = 'А1'"));
    addClient(QStringLiteral("Б"));
    auto after = open(schema::clientsTable, {}, QStringLiteral("ADOTable2"));
    // before keeps its read "А", even though the file changed before after was opened.
    EXPECT_EQ(names(*before), QStringList{QStringLiteral("А")});
    EXPECT_EQ(names(*after), (QStringList{QStringLiteral("А1"), QStringLiteral("Б")}));

    // The cursor that read the old row still names it by what it read.
    before->Edit();
    before->FieldByName(name).setAsString(QStringLiteral("А2"));
    // before names the row by the "А" it read, which the file no longer holds, so the post is
    // refused.
    EXPECT_TRUE(errorOf([&] { before->Post(); }).contains(QStringLiteral("changed or deleted")));
    before->Cancel();
    before->Requery();
    EXPECT_EQ(names(*before), names(*after));
}

// The edit in editing and the insert in inserting are never posted. When the block ends, both
// cursors are destroyed and nothing reaches the file or the other cursor.
TEST_F(SharedRows, pendingChangesStayInTheirCursorAndAreDroppedAtTheEnd) {
    addClient(QStringLiteral("А"));
    addClient(QStringLiteral("Б"));
    auto other = open(schema::clientsTable, {}, QStringLiteral("ADOTable2"));
    {
        auto editing = open(schema::clientsTable);
        editing->Edit();
        editing->FieldByName(name).setAsString(QStringLiteral("изменён"));
        auto inserting = open(schema::clientsTable, {}, QStringLiteral("ADOTable3"));
        inserting->Insert();
        inserting->FieldByName(name).setAsString(QStringLiteral("новый"));
        // The pending inserted row is counted in inserting's own rowCount.
        EXPECT_EQ(inserting->rowCount(), 3);
        EXPECT_EQ(names(*other), (QStringList{QStringLiteral("А"), QStringLiteral("Б")}));
        EXPECT_EQ(other->FieldByName(name).AsString(), QStringLiteral("А"));
    }
    EXPECT_EQ(names(*other), (QStringList{QStringLiteral("А"), QStringLiteral("Б")}));
    EXPECT_EQ(db.query(QStringLiteral("SELECT \"Наименование\" FROM \"Клиенты\"")),
              (QStringList{QStringLiteral("А"), QStringLiteral("Б")}));
    // A cursor opened afterwards reads only the two committed rows.
    EXPECT_EQ(names(*open(schema::clientsTable)),
              (QStringList{QStringLiteral("А"), QStringLiteral("Б")}));
}

TEST_F(SharedRows, sortFilterAndLocateWorkOverReadAndOwnRowsAlike) {
    for (const char* n : {"Г", "А", "В"})
        addClient(QString::fromUtf8(n));
    auto shared = open(schema::clientsTable, {}, QStringLiteral("ADOTable2"));
    auto clients = open(schema::clientsTable);
    clients->Append();
    clients->FieldByName(name).setAsString(QStringLiteral("Б"));
    clients->Post();
    clients->First(); // "Г", a read row, changed: it becomes the cursor's own
    clients->Edit();
    clients->FieldByName(name).setAsString(QStringLiteral("Д"));
    clients->Post();
    // The descending sort mixes read rows and the cursor's own rows: Д В Б А, with the current row
    // still Д.
    clients->setSort(QStringLiteral("[Наименование] DESC"));
    EXPECT_EQ(names(*clients), (QStringList{QStringLiteral("Д"), QStringLiteral("В"),
                                            QStringLiteral("Б"), QStringLiteral("А")}));
    EXPECT_EQ(clients->FieldByName(name).AsString(), QStringLiteral("Д"));
    EXPECT_TRUE(clients->Locate(name, Value::text(QStringLiteral("Б"))));
    // RecNo counts from 1, and Б is third in Д В Б А.
    EXPECT_EQ(clients->RecNo(), 3);
    // Г was renamed to Д in this cursor, so Locate finds no Г here.
    EXPECT_FALSE(clients->Locate(name, Value::text(QStringLiteral("Г"))));
    // The filter uses Like with * as the wildcard, and its leading space is accepted.
    clients->setFilter(QStringLiteral(" Наименование Like '*Д*'"));
    clients->setFiltered(true);
    EXPECT_EQ(names(*clients), QStringList{QStringLiteral("Д")});

    // shared was not touched by the posts, so it still holds Г, sorted among its own read.
    shared->setSort(QStringLiteral("[Наименование] DESC"));
    EXPECT_EQ(names(*shared),
              (QStringList{QStringLiteral("Г"), QStringLiteral("В"), QStringLiteral("А")}));
    EXPECT_TRUE(shared->Locate(name, Value::text(QStringLiteral("Г"))));
}

// ---- the lists of row numbers the cursors on one read share -----------------------------------

TEST(RowLists, aListIsCopiedForTheHolderThatChangesItWhileAnotherHoldsIt) {
    // Copying a RowList shares its storage. own() copies the list first only if another holder
    // still shares it.
    RowList read(std::vector<int>{0, 1, 2});
    RowList mine = read;
    EXPECT_TRUE(mine.sharesWith(read));
    mine.own().push_back(3);
    EXPECT_FALSE(mine.sharesWith(read));
    EXPECT_EQ(read.rows(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(mine.rows(), (std::vector<int>{0, 1, 2, 3}));
    // Held alone, a list changes in place: a cursor's second insert copies nothing.
    const int* alone = mine.own().data();
    // Writing in place keeps the same buffer.
    mine.own()[0] = 7;
    EXPECT_EQ(mine.own().data(), alone);
    // A default RowList is empty, and own() can still be filled.
    RowList none;
    none.own().push_back(5);
    EXPECT_EQ(none.rows(), std::vector<int>{5});
}

TEST_F(SharedRows, holdersOfOneReadShareItsListUntilTheyHoldRowsOfTheirOwn) {
    for (const char* n : {"А", "Б", "В"})
        addClient(QString::fromUtf8(n));
    connection.Open();
    Engine& engine = connection.engine();
    const auto read = engine.sharedRows(engine.describe(schema::clientsTable));
    // Two holders built on one read start on the read's own list.
    HeldRows first(read), second(read);
    EXPECT_TRUE(first.allRows().sharesWith(second.allRows()));
    EXPECT_EQ(first.allRows().rows(), (std::vector<int>{0, 1, 2}));
    // Appending gives first a list of its own, with the new row at index 3 after the three read
    // rows. second and the read keep the shared three.
    first.append(99);
    EXPECT_EQ(first.allRows().rows(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_TRUE(second.allRows().sharesWith(read->rowList()));
    EXPECT_EQ(read->rowList().size(), 3u);
    // The drivers table has no rows, so the held list is empty.
    EXPECT_TRUE(
        HeldRows(engine.sharedRows(engine.describe(schema::driversTable))).allRows().empty());
}

namespace {
// Splits on spaces and skips empty parts, so list("А Б") gives two names.
QStringList list(const char* spaced) {
    return QString::fromUtf8(spaced).split(u' ', Qt::SkipEmptyParts);
}

// Four clients and three cursors on them, as the windows open them at start-up.
class ThreeCursors : public CursorTest {
protected:
    // Each of the three cursors has its own component name. read is the names in the order they
    // were added to the file.
    std::unique_ptr<TableCursor> a, b, c;
    const QStringList read = list("А Б В Г");

    void SetUp() override {
        CursorTest::SetUp();
        for (const QString& n : read)
            addClient(n);
        a = open(schema::clientsTable);
        b = open(schema::clientsTable, {}, QStringLiteral("ADOTable2"));
        c = open(schema::clientsTable, {}, QStringLiteral("ADOTable3"));
    }
    static QString at(TableCursor& cursor) { return cursor.FieldByName(name).AsString(); }
    // begin is the member that starts the change (Insert, Edit or Append). The name is set and
    // posted in one call.
    static void post(TableCursor& cursor, void (TableCursor::*begin)(), const char* value) {
        (cursor.*begin)();
        cursor.FieldByName(name).setAsString(QString::fromUtf8(value));
        cursor.Post();
    }
    // The file's names in rowid order, read through the fixture's own connection.
    QStringList inFile() const {
        return db.query(QStringLiteral("SELECT \"Наименование\" FROM \"Клиенты\" ORDER BY rowid"));
    }
};
} // namespace

TEST_F(ThreeCursors, insertEditAndDeleteShowOnlyInTheirCursorUntilTheOthersRequery) {
    // moveTo counts from 0: b stands on В, which RecNo later reports as 3.
    b->moveTo(2);
    a->moveTo(1);
    // Insert puts Аа before Б at index 1, so RecNo is 2.
    post(*a, &TableCursor::Insert, "Аа");
    EXPECT_EQ(names(*a), list("А Аа Б В Г"));
    EXPECT_EQ(a->RecNo(), 2);
    EXPECT_EQ(at(*a), QStringLiteral("Аа"));
    // Index 3 of А Аа Б В Г is В, renamed to В2 at RecNo 4.
    a->moveTo(3);
    post(*a, &TableCursor::Edit, "В2");
    EXPECT_EQ(a->RecNo(), 4);
    a->Last();
    // Deleting the last row, Г, leaves the cursor on В2.
    a->Delete();
    EXPECT_EQ(names(*a), list("А Аа Б В2"));
    EXPECT_EQ(at(*a), QStringLiteral("В2"));
    EXPECT_EQ(names(*b), read);
    EXPECT_EQ(b->RecNo(), 3);
    EXPECT_EQ(at(*b), QStringLiteral("В"));

    b->moveTo(1);
    post(*b, &TableCursor::Edit, "Б2");
    EXPECT_EQ(names(*b), list("А Б2 В Г"));
    EXPECT_EQ(names(*a), list("А Аа Б В2"));
    EXPECT_EQ(names(*c), read);
    // Requery reads in rowid order. Аа took a new rowid, so it comes last, and Г is gone. The
    // cursor goes back to row 1.
    c->Requery();
    EXPECT_EQ(names(*c), list("А Б2 В2 Аа"));
    EXPECT_EQ(c->RecNo(), 1);
}

TEST_F(ThreeCursors, oneCursorsSortAndFilterLeaveTheOthersOrderAndPositions) {
    b->Last();
    a->setSort(QStringLiteral("[Наименование] DESC"));
    a->setFilter(QStringLiteral(" Наименование <> 'В'"));
    a->setFiltered(true);
    // The filter drops В and the descending sort gives Г Б А.
    EXPECT_EQ(names(*a), list("Г Б А"));
    EXPECT_EQ(names(*b), read);
    EXPECT_EQ(at(*b), QStringLiteral("Г"));
    post(*b, &TableCursor::Append, "Д");
    // c is on its first row, so its delete removes А from the file but not from a.
    c->Delete();
    EXPECT_EQ(names(*a), list("Г Б А"));

    // Back to no sort and no filter, a's own changes go where they belong.
    a->setSort(QString());
    EXPECT_EQ(names(*a), list("А Б Г"));
    a->setFiltered(false);
    EXPECT_EQ(names(*a), read);
    a->moveTo(2);
    // Бб is inserted before В at index 2. After sorting and clearing, it stays between Б and В and
    // remains the current row.
    post(*a, &TableCursor::Insert, "Бб");
    a->setSort(QStringLiteral("[Наименование] DESC"));
    a->setSort(QString());
    EXPECT_EQ(names(*a), list("А Б Бб В Г"));
    EXPECT_EQ(at(*a), QStringLiteral("Бб"));
    EXPECT_EQ(names(*b), list("А Б В Г Д"));
    // c lost А; b gained Д.
    EXPECT_EQ(names(*c), list("Б В Г"));
}

TEST_F(ThreeCursors, anEmptiedCursorAndCursorsOnAnEmptyTableKeepTheirRowsApart) {
    // Four deletes from the last row empty a: RecNo becomes -1, and Bof and Eof are both true.
    for (int i = 0; i < 4; ++i) {
        a->Last();
        a->Delete();
    }
    EXPECT_TRUE(a->IsEmpty());
    EXPECT_EQ(a->RecNo(), -1);
    EXPECT_TRUE(a->Bof() && a->Eof());
    EXPECT_EQ(names(*b), read);
    EXPECT_EQ(at(*b), QStringLiteral("А"));

    // The table is empty now: cursors opened on it share an empty read.
    auto d = open(schema::clientsTable, {}, QStringLiteral("ADOTable4"));
    auto e = open(schema::clientsTable, {}, QStringLiteral("ADOTable5"));
    post(*d, &TableCursor::Append, "Е");
    // Insert puts Ж before the current Е, so d holds Ж Е, while the file's rowid order is Е Ж.
    post(*d, &TableCursor::Insert, "Ж");
    EXPECT_EQ(names(*d), list("Ж Е"));
    EXPECT_TRUE(e->IsEmpty());
    EXPECT_TRUE(a->IsEmpty());
    // e shared the empty read and saw none of d's posts until its Requery.
    e->Requery();
    EXPECT_EQ(names(*e), list("Е Ж"));
    EXPECT_EQ(names(*c), read);
}

TEST_F(ThreeCursors, aRequeryAfterAnothersPostSharesTheNewReadWithCursorsOpenedAfterIt) {
    post(*a, &TableCursor::Append, "Д");
    b->Last();
    // Requery returns b to row 1 even though b stood on the last row.
    b->Requery();
    EXPECT_EQ(names(*b), list("А Б В Г Д"));
    EXPECT_EQ(b->RecNo(), 1);
    // later is opened after b's Requery, so it sees the five rows, and b's following edit and
    // delete stay out of later.
    auto later = open(schema::clientsTable, {}, QStringLiteral("ADOTable4"));
    b->Last();
    post(*b, &TableCursor::Edit, "Д2");
    b->First();
    b->Delete();
    EXPECT_EQ(names(*b), list("Б В Г Д2"));
    EXPECT_EQ(names(*later), list("А Б В Г Д"));
    EXPECT_EQ(names(*c), read);
}

TEST_F(ThreeCursors, endingWithoutPostDropsThePendingRowAndLeavesTheOthersAsTheyWere) {
    a->moveTo(1);
    a->Insert();
    a->FieldByName(name).setAsString(QStringLiteral("новый"));
    // Close, setActive(false) and Cancel each end a pending change without posting it.
    a->Close();
    b->Edit();
    b->FieldByName(name).setAsString(QStringLiteral("изменён"));
    b->setActive(false);
    c->moveTo(2);
    c->Insert();
    c->FieldByName(name).setAsString(QStringLiteral("ещё"));
    c->Cancel();
    EXPECT_EQ(names(*c), read);
    // After Cancel, c is back on the row at index 2 where the insert began.
    EXPECT_EQ(at(*c), QStringLiteral("В"));
    EXPECT_EQ(inFile(), read);
    // a opened again reads the file, which the dropped changes left as it was.
    a->Open();
    EXPECT_EQ(names(*a), read);
}

// Many changes through one cursor, unsorted, sorted and filtered in turn: it always holds what
// the file holds, and the cursors beside it what they read.
TEST_F(ThreeCursors, aLongRunOfChangesThroughOneCursorKeepsItsRowsTheFilesAndTheOthersAsRead) {
    // A fixed seed gives the same run every time. pick returns an even draw from 0 to n-1.
    std::mt19937 random(20240611);
    const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    int made = 0;
    for (int step = 0; step < 200; ++step) {
        const int rows = a->rowCount();
        if (rows > 0)
            a->moveTo(pick(rows));
        // Each value gets the next number, so no two values are equal.
        const QString value = QStringLiteral("з%1").arg(++made);
        // Choices 0 and 1 both insert or append, so adding a row is twice as likely as each other
        // action.
        switch (pick(6)) {
        case 0:
        case 1:
            post(*a, pick(2) ? &TableCursor::Insert : &TableCursor::Append,
                 value.toUtf8().constData());
            EXPECT_EQ(at(*a), value);
            break;
        case 2:
            post(*a, &TableCursor::Edit, value.toUtf8().constData());
            EXPECT_EQ(at(*a), value);
            break;
        case 3:
            if (rows > 0)
                a->Delete();
            // With no rows, nothing is deleted and the count stays 0.
            EXPECT_EQ(a->rowCount(), std::max(rows - 1, 0));
            break;
        case 4:
            a->setSort(pick(2) ? QString() : QStringLiteral("[Наименование] DESC"));
            break;
        case 5:
            // The filter matches names containing one digit from 0 to 9, and it is switched on in
            // about one step of three.
            a->setFilter(QStringLiteral(" Наименование Like '*%1*'").arg(pick(10)));
            a->setFiltered(pick(3) == 0);
            break;
        }
        // Only an unfiltered cursor holds every row. Both lists are sorted because the cursor's
        // order and insert positions differ from the file's rowid order.
        if (!a->Filtered()) {
            QStringList held = names(*a), file = inFile();
            held.sort();
            file.sort();
            ASSERT_EQ(held, file) << "step " << step;
        }
    }
    a->setFiltered(false);
    a->setSort(QString());
    // After the Requery, a holds the file's rows in rowid order.
    a->Requery();
    EXPECT_EQ(names(*a), inFile());
    EXPECT_EQ(names(*b), read);
    EXPECT_EQ(names(*c), read);
}
