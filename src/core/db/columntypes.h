// The schema's columns as the engine of a connection declares and stores
// them. The schema declares every column once, in the spelling a SQLite file
// reads ("VARCHAR(16) COLLATE NOCASE", "BOOLEAN", "REAL"); a server declares
// them in its own types (serverColumnType), and its number columns take
// numbers only.
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

namespace jxc::db {

// The id column of every table as the engine of `database` defines it: ids
// grow in insertion order and are never reused.
QString idColumn(const QSqlDatabase &database);
// A column type declared as the schema declares it, as the engine of
// `database` spells it: the declaration itself on a file, the server's type
// on a server. Throws AppError for a declaration the schema does not use.
QString declaredColumnType(const QSqlDatabase &database, const QString &declared);

// A value written into a number column as the engine of `database` takes it:
// a file keeps whatever it is given; a server's number columns refuse a
// text that is no number, so there an empty text is no value and a yes/no
// kept as "True"/"False" is 1/0. Made once for a connection, for the many
// values of a copy.
class NumberColumnValues {
public:
    explicit NumberColumnValues(const QSqlDatabase &database);
    // `value` as it is written into a number column (`yesNo`: a BOOLEAN one).
    QVariant operator()(const QVariant &value, bool yesNo) const;

private:
    bool m_numbersOnly = false;
};

} // namespace jxc::db
