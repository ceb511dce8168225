#pragma once
// The local error table: one record per failure, in the working folder, and a stop box
// for the operator. The table is a dBase file even though its name ends in ".log".

#include <QList>
#include <QString>

namespace velmor {

// `text`, then the reason on a line of its own (nothing when there is none).
QString withReason(const QString &text, const QString &reason);

// One entry of a data source's error list.
struct StatementError {
    QString source;   // the data source ("MySQL", "ODBC")
    QString message;  // the server's or driver's text
    int number = 0;
    QString location; // procedure that ran the statement
};

class ErrorLog {
public:
    ErrorLog(); // table name and width of the running program
    explicit ErrorLog(const QString &tableName, int descriptionWidth);

    QString cNameError;

    bool mCreaLogError(QString *why = nullptr);
    // A failed procedure: one record "Error en el Procedimiento <procedure>".
    void mErrorLog(const QString &procedure, const QString &message = QString());
    // A data source's error list: one record per entry.
    void mErrorLog(const QList<StatementError> &errors, const QString &message = QString());
    // What the operator reads of the next failure recorded, besides its message: the
    // database object's reason (see TModulo::failureReason) and the server's own text in it.
    // The box of the failure carries it; a step that holds the box takes it over.
    void setReason(const QString &reason, const QString &serverText = QString())
    {
        m_reason = reason;
        m_serverText = serverText;
    }

private:
    void append(const QStringList &descriptions, const QString &message);
    int m_width;
    QString m_reason;
    QString m_serverText;
};

// While one of these lives, failures are still recorded but show no box; the loop that
// created it reports once at the end (a statement failing on every row of a loop must not
// cost one modal box per row). A batch covers the failures of its own thread only; a
// thread other than the window's runs its statements inside one, since it shows no box.
class ErrorBoxBatch {
public:
    ErrorBoxBatch();
    ~ErrorBoxBatch();
    ErrorBoxBatch(const ErrorBoxBatch &) = delete;
    ErrorBoxBatch &operator=(const ErrorBoxBatch &) = delete;

    int failures() const { return m_failures; }
    // The message of the box the last failure would have shown (without its reason).
    QString lastMessage() const { return m_lastMessage; }
    // The reason of the last failure (the database object's), empty when it gave none.
    QString lastReason() const { return m_lastReason; }
    // Why the error table could not take the last failure that it could not take (the file
    // and the reason); empty when it took them all.
    QString logFault() const { return m_logFault; }
    // Shows the box the last failure would have shown, as without this batch (an outer
    // batch only counts it); returns whether it did.
    bool showLast();
    // Shows one stop box when anything failed; returns whether it did.
    bool reportOnce(const QString &message, const QString &title = QStringLiteral("Importante"));
    // Forgets the failures so far: what they stood for was done again and succeeded, or
    // is said otherwise. They stay in the error table.
    void forget()
    {
        m_failures = 0;
        m_lastMessage.clear();
        m_lastReason.clear();
        m_serverText.clear();
        m_logFault.clear();
    }

    // A step's batch: the stop box its step shows while a failure is held is the one box of
    // that failure. It gets the failure's reason (unless it says it already) and the failure
    // counts as said, in this batch and in those it holds.
    void setStep() { m_step = true; }
    // Whether the step said a failure in its own box.
    bool said() const { return m_said; }
    // For the message service, with a stop box about to be shown on this thread: `text`
    // with the reason of the failure an enclosing step holds (see setStep).
    static QString claimStopBox(const QString &text);

private:
    friend class ErrorLog;
    static ErrorBoxBatch *active();
    ErrorBoxBatch *m_outer;
    int m_failures = 0;
    QString m_lastMessage;
    QString m_lastReason;
    QString m_serverText;
    QString m_logFault;
    bool m_step = false;
    bool m_said = false;
};

} // namespace velmor
