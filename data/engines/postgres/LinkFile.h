#pragma once
// A link file: in place of the database file, a small text file naming a PostgreSQL database on a
// server, so that every dispatcher's program opens the same journal. Its first line says what it
// is; the second is the server's address as libpq reads it (postgresql://HOST/DB, several hosts
// for a primary and its standby, a socket folder, libpq's settings). It never holds a password:
// that comes from the user's ~/.pgpass or the server's own authentication.

#include <QString>
#include <optional>

namespace kavelon {

namespace link {
// The first line of every link file.
inline constexpr char firstLine[] = "Kavelon database on a PostgreSQL server";

// The URI a link file names; nothing when the file is not a link file (a database file, say).
// Throws DatabaseError when the file starts as a link file but names no usable URI.
std::optional<QString> readUri(const QString& path);
// Whether the address is one a link file may hold: one that libpq reads, with no password in
// any part of it and no password file but the user's own. Empty when it is; else what is wrong
// with it, never showing a password.
QString uriProblem(const QString& uri);
// The text with every password an address in it may hold replaced by "***", for messages.
QString withoutPassword(QString text);
// Writes a new link file; never overwrites a file. Throws DatabaseError when it cannot.
void write(const QString& path, const QString& uri);
} // namespace link

} // namespace kavelon
