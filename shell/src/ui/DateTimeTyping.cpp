#include "DateTimeTyping.h"

#include "MessageService.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QList>
#include <QSignalBlocker>
#include <QTimer>
#include <QValidator>

namespace velmor {

namespace {
constexpr const char *kFreshEntry = "velmorFreshEntry";

QDateTimeEdit *editorOf(QObject *watched)
{
    if (auto *edit = qobject_cast<QDateTimeEdit *>(watched))
        return edit;
    return watched ? qobject_cast<QDateTimeEdit *>(watched->parent()) : nullptr;
}

bool movesInside(int key)
{
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    default:
        return false;
    }
}

bool fresh(const QDateTimeEdit &edit)
{
    // An editor nobody has typed into yet is as fresh as one that just took the focus.
    const QVariant f = edit.property(kFreshEntry);
    return !f.isValid() || f.toBool();
}

// Where the digits of a field stand in its text, and the first digit of each of its
// parts; empty for a format with a part that is not a fixed number of digits (a month's
// name, AM/PM, a day without its leading zero), whose typing is left to the editor.
struct DigitPlaces {
    QList<int> places;
    QList<int> partStarts;
};

DigitPlaces digitPlaces(const QString &format)
{
    static const QStringList fixed = {QStringLiteral("dd"), QStringLiteral("MM"), QStringLiteral("yyyy"),
                                      QStringLiteral("yy"), QStringLiteral("HH"), QStringLiteral("hh"),
                                      QStringLiteral("mm"), QStringLiteral("ss"), QStringLiteral("zzz")};
    DigitPlaces out;
    for (int i = 0; i < format.size();) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('\''))
            return {};
        if (!c.isLetter()) {
            ++i;
            continue;
        }
        int n = 1;
        while (i + n < format.size() && format.at(i + n) == c)
            ++n;
        if (!fixed.contains(format.mid(i, n)))
            return {};
        out.partStarts.append(int(out.places.size()));
        for (int k = 0; k < n; ++k)
            out.places.append(i + k);
        i += n;
    }
    return out;
}

// The value a field's text stands for: invalid when it is no date or time, or one the
// editor does not admit.
QDateTime valueOf(const QDateTimeEdit &edit, const QString &text)
{
    const QString format = edit.displayFormat();
    const QDateTimeEdit::Sections shown = edit.displayedSections();
    const bool hasDate = shown & QDateTimeEdit::DateSections_Mask;
    const bool hasTime = shown & QDateTimeEdit::TimeSections_Mask;
    const QDateTime now = edit.dateTime();
    QDateTime value;
    if (hasDate && hasTime) {
        const QDateTime read = QDateTime::fromString(text, format);
        if (read.isValid())
            value = QDateTime(read.date(), read.time(), now.timeSpec());
    } else if (hasDate) {
        const QDate d = QDate::fromString(text, format);
        if (d.isValid())
            value = QDateTime(d, now.time(), now.timeSpec());
    } else if (hasTime) {
        const QTime t = QTime::fromString(text, format);
        if (t.isValid())
            value = QDateTime(now.date(), t, now.timeSpec());
    }
    if (!value.isValid() || value < edit.minimumDateTime() || value > edit.maximumDateTime())
        return {};
    return value;
}

QLineEdit *textOf(QDateTimeEdit &edit)
{
    return edit.findChild<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly);
}
} // namespace

void DateTimeTyping::install()
{
    static bool installed = false;
    if (installed || !qApp)
        return;
    installed = true;
    qApp->installEventFilter(new DateTimeTyping(qApp));
}

bool DateTimeTyping::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::FocusIn && type != QEvent::FocusOut && type != QEvent::KeyPress
        && type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick)
        return false;
    QDateTimeEdit *edit = editorOf(watched);
    if (!edit || edit->sectionCount() == 0)
        return false;
    switch (type) {
    case QEvent::FocusIn:
        edit->setProperty(kFreshEntry, true);
        return false;
    case QEvent::FocusOut:
        endRun(*edit, Tell::Later);
        return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // A click into the field, focused or not, starts the typing over at its first part.
        endRun(*edit, Tell::Later);
        edit->setProperty(kFreshEntry, true);
        return false;
    default:
        break;
    }
    if (edit->isReadOnly())
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (plain && key->text().size() == 1 && key->text().at(0).isDigit())
        return typeDigit(*edit, key->text().at(0));
    const bool running = m_runs.contains(edit);
    if (running && key->key() == Qt::Key_Backspace)
        return backspace(*edit);
    if (running && key->key() == Qt::Key_Escape) {
        const Run run = m_runs.take(edit);
        edit->setDateTime(run.before);
        return false;
    }
    // Any other key ends what was typed; a refused date keeps the key (Return, Tab) from
    // acting on the field.
    if (running && !endRun(*edit))
        return true;
    if (movesInside(key->key()))
        edit->setProperty(kFreshEntry, false);
    return false;
}

bool DateTimeTyping::typeDigit(QDateTimeEdit &edit, QChar digit)
{
    const DigitPlaces layout = digitPlaces(edit.displayFormat());
    QLineEdit *line = textOf(edit);
    if (layout.places.isEmpty() || !line || edit.text().size() != edit.displayFormat().size()) {
        // Left to the editor, from its first part when the field is fresh.
        if (fresh(edit)) {
            edit.setProperty(kFreshEntry, false);
            edit.setCurrentSectionIndex(0);
            edit.setSelectedSection(edit.sectionAt(0));
        }
        return false;
    }
    auto run = m_runs.find(&edit);
    if (run == m_runs.end()) {
        Run begun;
        begun.shown = edit.text();
        begun.before = edit.dateTime();
        begun.first = fresh(edit) ? 0 : layout.partStarts.value(edit.currentSectionIndex(), 0);
        edit.setProperty(kFreshEntry, false);
        if (!edit.property("velmorTypingWatched").toBool()) {
            edit.setProperty("velmorTypingWatched", true);
            connect(&edit, &QObject::destroyed, this, [this, e = &edit] { m_runs.remove(e); });
        }
        run = m_runs.insert(&edit, begun);
    }
    if (run->first + run->typed.size() >= layout.places.size())
        return true; // the field is typed whole: a further digit has no place
    run->typed += digit;
    show(edit, *run);
    if (run->first + run->typed.size() == layout.places.size() && !valueOf(edit, edit.text()).isValid())
        endRun(edit);
    return true;
}

bool DateTimeTyping::backspace(QDateTimeEdit &edit)
{
    Run &run = m_runs[&edit];
    run.typed.chop(1);
    if (!run.typed.isEmpty()) {
        show(edit, run);
        return true;
    }
    const Run back = m_runs.take(&edit);
    edit.setDateTime(back.before);
    edit.setProperty(kFreshEntry, back.first == 0);
    return true;
}

void DateTimeTyping::show(QDateTimeEdit &edit, const Run &run)
{
    const DigitPlaces layout = digitPlaces(edit.displayFormat());
    QString text = run.shown;
    for (int k = 0; k < run.typed.size(); ++k)
        text[layout.places.at(run.first + k)] = run.typed.at(k);
    // The editor holds what the digits make once it is a date or a time, else the value
    // it had; it never takes another date made of them.
    const QDateTime value = valueOf(edit, text);
    const QDateTime held = value.isValid() ? value : run.before;
    if (edit.dateTime() != held)
        edit.setDateTime(held);
    QLineEdit *line = textOf(edit);
    const QSignalBlocker quiet(line);
    if (line->text() != text) {
        // The editor's own check would mend a text that is no date into another one
        // (31-02 into 29-02): the digits are shown as typed.
        const QValidator *check = line->validator();
        line->setValidator(nullptr);
        line->setText(text);
        line->setValidator(check);
    }
    const int next = run.first + int(run.typed.size());
    line->setCursorPosition(next < layout.places.size() ? layout.places.at(next) : int(text.size()));
}

bool DateTimeTyping::endRun(QDateTimeEdit &edit, Tell tell)
{
    const auto found = m_runs.constFind(&edit);
    if (found == m_runs.cend())
        return true;
    const Run run = *found;
    m_runs.erase(found);
    QLineEdit *line = textOf(edit);
    const QString typed = line ? line->text() : edit.text();
    const QDateTime value = valueOf(edit, typed);
    if (value.isValid()) {
        if (edit.dateTime() != value)
            edit.setDateTime(value);
        return true;
    }
    edit.setDateTime(run.before);
    if (line) {
        const QSignalBlocker quiet(line);
        line->setText(run.shown);
    }
    edit.setProperty(kFreshEntry, true);
    const bool date = edit.displayedSections() & QDateTimeEdit::DateSections_Mask;
    const QString refused = QStringLiteral("%1 no es una %2 valida; se mantiene %3")
                                .arg(typed, date ? QStringLiteral("fecha") : QStringLiteral("hora"), run.shown);
    if (tell == Tell::Now)
        msgInfo(refused, QStringLiteral("Aviso"));
    else // no box while the focus moves or the click is still on its way
        QTimer::singleShot(0, this, [refused] { msgInfo(refused, QStringLiteral("Aviso")); });
    return false;
}

} // namespace velmor
