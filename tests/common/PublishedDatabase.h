#pragma once
// A database on the tests' own PostgreSQL server, published from a file with a few rows, and the
// file replaced by a link file naming it; the test's working folder is the file's.

#include "common/PgServer.h"
#include "common/TempDatabase.h"
#include "data/engines/postgres/LinkFile.h"
#include "data/engines/postgres/PostgresEngine.h"
#include "data/engines/sqlite/SqliteEngine.h"

#include <QFile>
#include <functional>
#include <gtest/gtest.h>

namespace kavelon::test {

// A database file with rows, published to a new database on the server, and the file replaced by
// a link file naming it.
struct PublishedDatabase {
    TempDatabase file;
    QString uri;
    // linkUri: the address the link file names, when other than the database's own.
    explicit PublishedDatabase(PgServer& server,
                               const std::function<QString(QString)>& linkUri = {}) {
        file.exec(QStringLiteral("INSERT INTO \"Журнал\" (\"ID\", \"Клиент\", \"Отправка\") VALUES "
                                 "(7, 'ООО Ромашка', '2024-03-05 10:30:00'), (41, 'ИП Сидоров', "
                                 "NULL)"));
        file.exec(QStringLiteral("INSERT INTO \"Клиенты\" (\"Наименование\", \"Адрес\") VALUES "
                                 "('ООО Ромашка', 'Омск'), ('ИП Сидоров', '')"));
        uri = server.createDatabase();
        {
            SqliteEngine source(file.path());
            const auto copied = PostgresEngine::publish(source, uri);
            EXPECT_EQ(copied.size(), schema::all().size());
            EXPECT_EQ(copied.front().second, 2);
        }
        QFile::remove(file.path());
        link::write(file.path(), linkUri ? linkUri(uri) : uri);
        file.enter();
    }
};

} // namespace kavelon::test
