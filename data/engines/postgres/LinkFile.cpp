/*
 * Reads, checks and writes link files. readUri knows a link file by its first line and takes the
 * address from the second. uriProblem lets libpq parse an address and refuses one with a password
 * or another password file. withoutPassword masks passwords in messages, and write checks the
 * address before it makes the file.
 */
#include "data/engines/postgres/LinkFile.h"
#include "data/Errors.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <libpq-fe.h>

namespace kavelon::link {

namespace {
QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}
} // namespace

std::optional<QString> readUri(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // sizeof counts the terminating zero, so this reads the first line's length plus two bytes:
    // room for "\r\n" after it. A first line that only begins with firstLine is refused.
    const QByteArray head = file.read(qint64(sizeof firstLine) + 1);
    const QByteArray expected(firstLine);
    if (!(head == expected || head.startsWith(expected + '\n') ||
          head.startsWith(expected + "\r\n")))
        return std::nullopt;
    file.seek(0);
    const QList<QByteArray> lines = file.read(64 * 1024).split('\n');
    // Only the first 64 KiB are read. trimmed() drops a '\r' left by the split, and a missing
    // second line gives an empty address, which uriProblem reports.
    const QString uri = lines.size() > 1 ? QString::fromUtf8(lines[1]).trimmed() : QString();
    if (const QString problem = uriProblem(uri); !problem.isEmpty())
        throw DatabaseError(QStringLiteral("The link file \"%1\" names no database server: %2")
                                .arg(native(path), problem));
    return uri;
}

QString withoutPassword(QString text) {
    // user:password@ in a URI, password=… among its settings or in a key=value string
    static const QRegularExpression userInfo(QStringLiteral("(://[^/@:]*:)[^@/]*@"));
    static const QRegularExpression setting(
        QStringLiteral("(password\\s*=\\s*)('(?:[^'\\\\]|\\\\.)*'|[^&\\s]*)"),
        QRegularExpression::CaseInsensitiveOption);
    text.replace(userInfo, QStringLiteral("\\1***@"));
    text.replace(setting, QStringLiteral("\\1***"));
    return text;
}

QString uriProblem(const QString& uri) {
    if (uri.isEmpty())
        return QStringLiteral("the line with the server's address is missing");
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(uri.toUtf8().constData(), &error);
    if (!options) {
        const QString why = QString::fromUtf8(error ? error : "").simplified();
        PQfreemem(error);
        // The address itself may hold a password, so the whole message is masked.
        return withoutPassword(QStringLiteral("\"%1\" is not an address of the form "
                                              "postgresql://HOST/DATABASE (%2)")
                                   .arg(uri, why));
    }
    QString problem;
    // libpq's array ends at a null keyword. Unset and empty values are skipped, and the last
    // problem found is the one returned.
    for (PQconninfoOption* o = options; o->keyword; ++o) {
        if (!o->val || !*o->val)
            continue;
        if (qstrcmp(o->keyword, "password") == 0)
            problem = QStringLiteral("the address holds a password; keep it in ~/.pgpass instead");
        else if (qstrcmp(o->keyword, "passfile") == 0 &&
                 QDir::cleanPath(QString::fromUtf8(o->val)) !=
                     QDir::cleanPath(QDir::homePath() + QStringLiteral("/.pgpass")))
            problem = QStringLiteral("the address names a password file other than ~/.pgpass");
    }
    PQconninfoFree(options);
    return problem;
}

void write(const QString& path, const QString& uri) {
    if (const QString problem = uriProblem(uri); !problem.isEmpty())
        throw DatabaseError(QStringLiteral("No link file was written: %1").arg(problem));
    QFile file(path);
    // NewOnly fails on an existing file, which the message names in place of Qt's error text.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw DatabaseError(QStringLiteral("The link file \"%1\" cannot be made: %2")
                                .arg(native(path), file.exists() ? QStringLiteral("the file exists")
                                                                 : file.errorString()));
    const QByteArray text = QByteArray(firstLine) + '\n' + uri.toUtf8() + '\n';
    if (file.write(text) != text.size() || !file.flush())
        throw DatabaseError(QStringLiteral("The link file \"%1\" cannot be written: %2")
                                .arg(native(path), file.errorString()));
}

} // namespace kavelon::link
