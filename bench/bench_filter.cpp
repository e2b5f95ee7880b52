// Filtering, sorting and locating on a journal cursor of 100 000 orders, against a bare loop of
// QString::contains over the same customer texts measured in the same run. Medians of several
// runs (this machine's timings vary). Two journals: a few hundred customers repeated, as a
// dispatcher's file holds, and every customer distinct, the worst case for text sorts.
#include "common/TempDatabase.h"
#include "data/Connection.h"
#include "data/cursor/TableCursor.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

using namespace kavelon;

namespace {

// Row count of the generated journal, and the modulus that spreads customers over the rows in
// makeJournal.
constexpr int orders = 100000;
// Timed runs per median; the Locate check at the end also counts on this, two loops × runs ×
// probes.
constexpr int runs = 15;

// With distinct false only n = i % 300 is used, so exactly 300 names recur; with true every i
// gives its own name. Example, repeated: i = 1234 gives n = 34, forms[34 % 4 = 2], names[(34 / 4)
// % 15 = 8], then "-34". Four forms × fifteen names make only 60 pairs, so the trailing number is
// what keeps the 300 (or 100 000) names apart.
QString customerName(int i, bool distinct) {
    static const char* forms[] = {"ООО", "ИП", "АО", "ЗАО"};
    static const char* names[] = {"Ромашка", "Иванов", "Вектор",    "Нива",     "Лесторг",
                                  "Агроком", "Сибирь", "Ивушка",    "Северный", "Доброфлот",
                                  "Ёлочка",  "Колос",  "Приволжье", "Тверьлес", "Оптима"};
    // The choice between 300 repeated customers and all distinct ones is made only here.
    const int n = distinct ? i : i % 300;
    // The first arg() fills %1 and %2, and the second fills %3 with the number n.
    return QStringLiteral("%1 %2-%3")
        .arg(QString::fromUtf8(forms[n % 4]), QString::fromUtf8(names[(n / 4) % 15]))
        .arg(n);
}

// A journal file of `orders` rows.
std::unique_ptr<test::TempDatabase> makeJournal(bool distinctCustomers) {
    // The INSERT below names the journal's columns directly, so this file must already hold the
    // "Журнал" table when it is opened here.
    auto db = std::make_unique<test::TempDatabase>();
    sqlite3* h = nullptr;
    sqlite3_open_v2(db->path().toUtf8().constData(), &h, SQLITE_OPEN_READWRITE, nullptr);
    // One transaction around all 100 000 inserts, so SQLite commits once rather than once per
    // statement in autocommit mode.
    sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    // Prepared once and reused for every row through bind, step and reset; a failed prepare or
    // step is not checked, so a wrong file shows up only as an empty journal later.
    sqlite3_prepare_v2(h,
                       "INSERT INTO \"Журнал\" (\"Отправка\",\"Населённый пункт\",\"Клиент\","
                       "\"Водитель\",\"Вес груза\",\"Сумма\") VALUES (?,?,?,?,?,?)",
                       -1, &st, nullptr);
    const char* settlements[] = {"Тверь", "Клин", "Торжок", "Ржев", "Бежецк", "Кимры"};
    const char* drivers[] = {"Петров И. С.", "Сидоров П. А.", "Кузнецов О. П.", "Ёлкин В. В."};
    for (int i = 0; i < orders; ++i) {
        // Day numbers cycle through 400 consecutive days, so about 250 rows share each date.
        const QByteArray date = DateTime{45000.0 + i % 400}.toIsoText().toUtf8();
        // 7919 has no factor 2 or 5, so i * 7919 % 100000 visits every index 0…99 999 exactly
        // once; customers land scattered rather than in row order (i = 1 → 7919, i = 2 → 15838).
        const QByteArray customer = customerName(i * 7919 % orders, distinctCustomers).toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, because date and customer die at the end
        // of this iteration; the literal arrays bound with SQLITE_STATIC outlive the statement.
        sqlite3_bind_text(st, 1, date.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, settlements[i % 6], -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 3, customer.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 4, drivers[i % 4], -1, SQLITE_STATIC);
        // Weight runs 100…5099 and Сумма 1000…90 999, so both sort keys have many repeats.
        sqlite3_bind_int(st, 5, 100 + (i * 37) % 5000);
        sqlite3_bind_int(st, 6, 1000 + (i * 7919) % 90000);
        sqlite3_step(st);
        // Reset lets the same statement run again; the next iteration's binds replace all six
        // values.
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(h);
    return db;
}

// Median milliseconds of `runs` runs of measured(); prepare() runs untimed before each.
double median(const std::function<void()>& measured, const std::function<void()>& prepare = {},
              int count = runs) {
    // One entry per run; sorting and taking the middle makes a few slow outliers harmless.
    std::vector<double> ms;
    for (int i = 0; i < count; ++i) {
        // The untimed prepare step runs before the clock starts, so it never counts in the result.
        if (prepare)
            prepare();
        QElapsedTimer t;
        t.start();
        measured();
        // Nanoseconds divided by 1e6 keep sub-millisecond precision for the fast Locate figures.
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    // With 15 runs this is index 7, the true middle; with 7 runs index 3; with an even count it
    // would be the upper of the two middles.
    return ms[ms.size() / 2];
}

// Label padded to 58 columns so the figures and goals line up across both journals.
void line(const char* what, double ms, const char* goal) {
    std::printf("  %-58s %9.3f ms   %s\n", what, ms, goal);
}

void measure(bool distinctCustomers) {
    std::printf("\n%d orders, %s customers\n", orders,
                distinctCustomers ? "all distinct" : "300 repeated");
    auto db = makeJournal(distinctCustomers);
    // Called before the Connection is made, which is built without any path of its own.
    db->enter();
    Connection connection;
    TableCursor journal(QStringLiteral("ADOTable1"));
    journal.setConnection(&connection);
    journal.setTableName(schema::journalTable);
    // Fields are declared before Open.
    journal.declareFields(schema::journal().columns);
    journal.Open();

    // The customers are copied out once, so the bare loop measures only QString::contains and not
    // the cursor's value access.
    const int customerField = journal.FieldByName(QStringLiteral("Клиент")).index();
    std::vector<QString> customers;
    customers.reserve(size_t(journal.rowCount()));
    for (int row = 0; row < journal.rowCount(); ++row)
        customers.push_back(journal.valueAt(row, customerField).toText());

    // The journal's own sequence for the search text "ив", timed at the switch-on.
    const QString needle = QStringLiteral("ив");
    // Reset inside each run because median calls the lambda 15 times; what remains is one run's
    // count, used to check the filter.
    int passed = 0;
    const double bare = median([&] {
        passed = 0;
        for (const QString& c : customers)
            passed += c.contains(needle, Qt::CaseInsensitive);
    });
    // The prepare step switches filtering off and sets the text untimed, so only the switch-on
    // itself is timed.
    const double filterOn = median([&] { journal.setFiltered(true); },
                                   [&] {
                                       journal.setFiltered(false);
                                       journal.setFilter(QStringLiteral(" Клиент Like '*ив*'"));
                                   });
    // The Like pattern and the case-insensitive contains should pass the same rows; a difference
    // is printed, not fatal.
    if (journal.RecordCount() != passed)
        std::printf("  !! filter passed %d rows, the bare loop %d\n", journal.RecordCount(),
                    passed);
    line("bare QString::contains loop over Клиент", bare, "(baseline)");
    line("Filtered := true with \" Клиент Like '*ив*'\"", filterOn, "goal <= 16 ms");
    std::printf("  %-58s %9.2f x    goal <= 3x\n", "switch-on / bare loop", filterOn / bare);
    // The static counter alternates the two texts so that every run really changes the filter;
    // filtering is still on from the last switch-on run.
    const double change = median([&] {
        static int i = 0;
        journal.setFilter(i++ % 2 ? QStringLiteral(" Клиент Like '*ив*'")
                                  : QStringLiteral(" Клиент Like '*ОО*'"));
    });
    line("Filter changed while Filtered", change, "");
    // Filtering is switched off, so the sorts and Locates below see all 100 000 rows.
    journal.setFiltered(false);

    // Cold: the rows just changed (a posted change drops the kept sort keys); warm: the keys
    // kept from the previous sort, as when the dispatcher flips the direction.
    const int weightField = journal.FieldByName(QStringLiteral("Вес груза")).index();
    // Edits the current row and flips the weight's lowest bit (1200 → 1201 → 1200), so each Post
    // is a real change while the data drifts by at most one.
    const auto forgetKeys = [&] {
        journal.Edit();
        Field& weight = journal.Fields(weightField);
        weight.setAsInteger(weight.AsInteger() ^ 1);
        journal.Post();
    };
    // One text column and one number column, to compare text sorting with integer sorting.
    for (const char* column : {"Клиент", "Сумма"}) {
        const QString asc = QStringLiteral("[%1] ASC").arg(QString::fromUtf8(column));
        const QString desc = QStringLiteral("[%1] DESC").arg(QString::fromUtf8(column));
        // Shared by the cold and warm runs so that each setSort call flips the direction and never
        // repeats the previous one.
        int flip = 0;
        // The posted edit runs untimed before each sort, so every timed sort starts without kept
        // keys.
        const double cold = median([&] { journal.setSort(flip++ % 2 ? desc : asc); }, forgetKeys);
        const double warm = median([&] { journal.setSort(flip++ % 2 ? desc : asc); });
        // The temporary from toUtf8() lives to the end of the full expression, so constData()
        // stays valid while line() prints it.
        line(QStringLiteral("Sort %1 after the rows changed").arg(asc).toUtf8().constData(), cold,
             "goal <= 100 ms");
        line(QStringLiteral("Sort %1 again (keys kept)").arg(desc).toUtf8().constData(), warm,
             "goal <= 16 ms");
    }
    // An empty sort leaves the rows in their unsorted order for the Locates.
    journal.setSort(QString());

    // Alternating key fields makes every Locate build its search copy afresh.
    const QString driverKey = QStringLiteral("Петров И. С.");
    // customers was read in row order before any sort, so this is the customer text of row 33 333.
    const QString someCustomer = customers[size_t(orders / 3)];
    // The untimed Locate on Водитель switches the key field, so each timed Locate on Клиент must
    // build its copy again; only 7 runs, because each one is a full build.
    const double build =
        median([&] { journal.Locate(QStringLiteral("Клиент"), Value::text(someCustomer)); },
               [&] { journal.Locate(QStringLiteral("Водитель"), Value::text(driverKey)); }, 7);
    line("search copy on Клиент built (sort keys kept), plus one Locate", build, "goal <= 50 ms");
    // Here the untimed step is the posted edit instead of a Locate on another field.
    const double coldBuild =
        median([&] { journal.Locate(QStringLiteral("Клиент"), Value::text(someCustomer)); },
               forgetKeys, 7);
    line("the same after the rows changed", coldBuild, "goal <= 50 ms");
    // Lowercased, so the case-insensitive flag has to match it against the mixed-case stored
    // names.
    const QString somePrefix = someCustomer.left(5).toLower();
    const double partialBuild = median(
        [&] {
            journal.Locate(QStringLiteral("Клиент"), Value::text(somePrefix),
                           loCaseInsensitive | loPartialKey);
        },
        [&] { journal.Locate(QStringLiteral("Водитель"), Value::text(driverKey)); }, 7);
    line("the same with a case-insensitive partial key", partialBuild, "goal <= 50 ms");
    const double coldPartialBuild = median(
        [&] {
            journal.Locate(QStringLiteral("Клиент"), Value::text(somePrefix),
                           loCaseInsensitive | loPartialKey);
        },
        forgetKeys, 7);
    line("the same after the rows changed", coldPartialBuild, "goal <= 50 ms");
    // Probe indices 0, 1999, 3998 … 97 951; every probe is a stored customer, so each Locate
    // should find a row.
    std::vector<QString> probes;
    for (int i = 0; i < 50; ++i)
        probes.push_back(customers[size_t(i * 1999 % orders)]);
    // Summed over both loops and all runs: 2 × 15 × 50 = 1500 when every Locate succeeds.
    int found = 0;
    // The whole loop's median divided by 50 gives the time of one Locate.
    const double exact = median([&] {
                             for (const QString& p : probes)
                                 found += journal.Locate(QStringLiteral("Клиент"), Value::text(p));
                         }) /
                         double(probes.size());
    line("one Locate on Клиент, exact", exact, "goal <= 1 ms");
    const double partial =
        median([&] {
            for (const QString& p : probes)
                found += journal.Locate(QStringLiteral("Клиент"), Value::text(p.left(4).toUpper()),
                                        loCaseInsensitive | loPartialKey);
        }) /
        double(probes.size());
    line("one Locate on Клиент, case-insensitive partial key", partial, "goal <= 1 ms");
    if (found != 2 * runs * int(probes.size()))
        std::printf("  !! %d of the Locates found nothing\n",
                    2 * runs * int(probes.size()) - found);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The repeated-customer journal first, then the all-distinct one; each gets its own temporary
    // file.
    measure(false);
    measure(true);
    double load[3] = {};
    // The load average is printed with the timings so a busy machine can be recognised; if the
    // call fails the zeros stay.
    getloadavg(load, 3);
    std::printf("\nload average %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    return 0;
}
