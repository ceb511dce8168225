#pragma once
// The rows of a statement run through an ODBC data source, read from the driver by the
// program itself rather than by the Qt driver: every text comes as the bytes the server
// sent (UTF-8, the connection's character set) and is decoded here, for the MariaDB ODBC
// driver reports the length of a text read as wide characters one unit short for each
// character whose UTF-16 unit ends in the bytes D8-DB (Ú, Ø, many CJK characters), and the
// Qt driver trusts that length. Other values come as the Qt driver gives them (numbers,
// dates, times, bytes), so the program sees the same values as before. After the last row
// every further result of the statement is read and put aside, so that the connection is
// ready for the next one (OPTIMIZE TABLE gives its report that way).

#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

namespace velmor {

// Whether `query` runs on an ODBC data source.
bool runsOnOdbc(const QSqlQuery &query);

class OdbcRows {
public:
    // The rows of the executed `query` (which runs on ODBC).
    explicit OdbcRows(QSqlQuery &query);
    ~OdbcRows();
    OdbcRows(const OdbcRows &) = delete;
    OdbcRows &operator=(const OdbcRows &) = delete;

    int columns() const { return int(m_columns.size()); }
    // The next row's values into `values` (one per column); false after the last row or
    // when the read failed (failed() says which).
    bool next(std::vector<QVariant> &values);
    // Reads the rest of the statement's results and puts them aside.
    void discardRest();

    bool failed() const { return m_failed; }
    QString errorText() const { return m_error; }
    int errorNumber() const { return m_number; }
    QString errorState() const { return m_state; }

private:
    // How a column's values are read (OdbcRows.cpp).
    struct Column {
        int read;
    };
    bool fail();
    QVariant read(int column);
    bool readBytes(int column, QByteArray &out, bool &null);

    void *m_statement = nullptr;
    std::vector<Column> m_columns;
    bool m_failed = false;
    bool m_ended = false;
    QString m_error;
    int m_number = 0;
    QString m_state;
};

} // namespace velmor
