/*
 * Finds the texts a shown Qt form cannot display whole and saves a picture of the form. cutTexts
 * walks the form and its visible descendants in the same window and hands each one to the check
 * for its widget type. The checks rebuild the style options a widget is painted with, ask the
 * style how much room the text gets, and report to one shared Collector, whose lines become the
 * result. saveScreenshot shows the form and lets pending events run before it measures, then adds
 * a line of its own if the picture cannot be written. showWidestItems changes the form, so it
 * belongs before the measuring.
 */
#include "FormScreenshot.h"

#include <QAbstractItemModel>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSizeGrip>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOption>
#include <QTableView>
#include <QTextDocument>
#include <QToolBox>
#include <QToolButton>

#include <QtMath>

#include <algorithm>

namespace velmor::test {

namespace {

// A '&' before a letter marks the shortcut and is not drawn; "&&" draws one '&'.
QString shownText(const QString &text)
{
    // "&Save && Close" becomes "Save & Close": each marker is dropped and the character after it
    // is copied unseen, so the second '&' of a pair is not taken for a new marker. A '&' at the
    // very end has nothing to mark and is kept.
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) {
            ++i;
            out += text[i];
            continue;
        }
        out += text[i];
    }
    return out;
}

// The widest line of a plain text.
int textWidth(const QFontMetrics &fm, const QString &text)
{
    // horizontalAdvance measures a string as one line, so the lines are split first; an empty text
    // gives 0.
    int widest = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, fm.horizontalAdvance(line));
    return widest;
}

QString describe(const QWidget &w)
{
    // A QLabel named total reads "QLabel total"; a widget without an object name is known by its
    // class alone.
    QString kind = QString::fromLatin1(w.metaObject()->className());
    if (!w.objectName().isEmpty())
        kind += QLatin1Char(' ') + w.objectName();
    return kind;
}

// Gathers one line for each text that does not fit. It keeps a reference to the form as the place
// where clipped stops climbing, so the form must outlive it.
class Collector {
public:
    explicit Collector(const QWidget &form) : m_form(form) {}

    // Serves widths and heights alike, as long as both numbers measure the same direction. An
    // exact fit is no finding: 100 px needed in 100 px passes, 101 is reported.
    void narrow(const QWidget &w, const QString &text, int needs, int has)
    {
        if (needs > has)
            add(QStringLiteral("%1 \"%2\": needs %3 px, has %4").arg(describe(w), text).arg(needs).arg(has));
    }

    // A widget whose rectangle reaches past the window or a parent that clips it.
    void clipped(const QWidget &w, const QString &text)
    {
        // Starts as the whole widget in its own coordinates and is cut down by each parent up to
        // the form. A widget 100 px wide at x = 250 in a parent 300 px wide keeps 50 px, reported
        // as 50 of 100.
        QRect shown = w.rect();
        for (const QWidget *child = &w; child != &m_form && !child->isWindow();) {
            const QWidget *p = child->parentWidget();
            if (!p)
                break;
            // Content inside a scroll area is meant to scroll.
            if (const auto *area = qobject_cast<const QAbstractScrollArea *>(p->parentWidget()); area && area->viewport() == p)
                return;
            // The move into the parent's coordinates has to come before the cut, since p->rect()
            // is in those coordinates. Once nothing is left the rectangle stays empty through the
            // remaining parents.
            shown = shown.translated(child->pos()).intersected(p->rect());
            child = p;
        }
        // `shown` is now in the coordinates of the last parent; compare sizes only.
        if (shown.width() < w.width() || shown.height() < w.height())
            add(QStringLiteral("%1 \"%2\": %3x%4 of %5x%6 px inside the window")
                    .arg(describe(w), text)
                    .arg(std::max(0, shown.width()))
                    .arg(std::max(0, shown.height()))
                    .arg(w.width())
                    .arg(w.height()));
    }

    void add(const QString &line) { m_lines.push_back(line.toStdString()); }
    CutTexts lines() const { return m_lines; }

private:
    const QWidget &m_form;
    CutTexts m_lines;
};

// Compares the room inside a label with what its text needs, along the direction in which it can
// overflow: the width for unwrapped text, the height for wrapped text. Labels that are blank or
// show a picture are passed over.
void checkLabel(Collector &out, const QLabel &label)
{
    const QString text = label.text();
    if (text.trimmed().isEmpty() || !label.pixmap().isNull())
        return;
    QRect room = label.contentsRect().adjusted(label.margin(), label.margin(), -label.margin(), -label.margin());
    const QFontMetrics fm = label.fontMetrics();
    // Follows QLabel's own indent rule: a set indent is taken as it is, an unset (negative) one
    // counts as half an 'x' when the label has a frame, and as nothing without one.
    if (label.indent() > 0)
        room.setWidth(room.width() - label.indent());
    else if (label.indent() < 0 && label.frameWidth() > 0)
        room.setWidth(room.width() - fm.horizontalAdvance(QLatin1Char('x')) / 2);
    // AutoText labels are judged with the same Qt test for markup, so tags are not measured as
    // visible characters.
    const bool rich = label.textFormat() == Qt::RichText
                      || (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
    if (rich) {
        QTextDocument doc;
        doc.setDefaultFont(label.font());
        // A text document has a margin of its own by default, which would be counted as part of
        // the text.
        doc.setDocumentMargin(0);
        doc.setHtml(text);
        // With wrapping the width is fixed first and the height that results is compared; without
        // it the text's ideal width is what must fit.
        if (label.wordWrap()) {
            doc.setTextWidth(room.width());
            out.narrow(label, doc.toPlainText(), qCeil(doc.size().height()), room.height());
        } else {
            out.narrow(label, doc.toPlainText(), qCeil(doc.idealWidth()), room.width());
        }
    } else {
        // A label treats '&' as a shortcut marker when it has a buddy; otherwise the '&' is drawn
        // and takes up width.
        const QString plain = label.buddy() ? shownText(text) : text;
        if (label.wordWrap()) {
            // The tall rectangle leaves the wrapped text free to grow downwards, so its real
            // height comes back. A single word longer than a line cannot wrap and makes the result
            // wider than the room, which the second comparison catches.
            const QRect needed = fm.boundingRect(QRect(0, 0, room.width(), 100000), Qt::TextWordWrap, plain);
            out.narrow(label, plain, needed.height(), room.height());
            out.narrow(label, plain, needed.width(), room.width());
        } else {
            out.narrow(label, plain, textWidth(fm, plain), room.width());
        }
    }
    out.clipped(label, text);
}

// Fills in the option the style is asked with. The features matter because a style may reserve
// space for a default frame or a menu arrow, and the room would be wrong without them. The text
// keeps its '&' markers here.
QStyleOptionButton buttonOption(const QAbstractButton &b)
{
    QStyleOptionButton opt;
    opt.initFrom(&b);
    opt.text = b.text();
    opt.icon = b.icon();
    opt.iconSize = b.iconSize();
    if (const auto *push = qobject_cast<const QPushButton *>(&b)) {
        if (push->isDefault())
            opt.features |= QStyleOptionButton::DefaultButton;
        if (push->autoDefault())
            opt.features |= QStyleOptionButton::AutoDefaultButton;
        if (push->menu())
            opt.features |= QStyleOptionButton::HasMenu;
        if (push->isFlat())
            opt.features |= QStyleOptionButton::Flat;
    }
    return opt;
}

// Works out the room for a button's caption according to its kind and compares the widest line
// with it. Kinds that match no branch are left without any check.
void checkButton(Collector &out, const QAbstractButton &b)
{
    const QString text = shownText(b.text());
    if (text.trimmed().isEmpty())
        return;
    const QFontMetrics fm = b.fontMetrics();
    const QStyleOptionButton opt = buttonOption(b);
    QStyle *style = b.style();
    int room = 0;
    if (qobject_cast<const QPushButton *>(&b)) {
        // The contents rectangle still holds the icon and the menu arrow, so both are taken off.
        // With 100 px of contents, a 16 px icon and a 12 px arrow, 100 - 20 - 12 leaves 68 px for
        // the caption.
        room = style->subElementRect(QStyle::SE_PushButtonContents, &opt, &b).width();
        if (!b.icon().isNull())
            room -= b.iconSize().width() + 4;
        if (opt.features & QStyleOptionButton::HasMenu)
            room -= style->pixelMetric(QStyle::PM_MenuButtonIndicator, &opt, &b);
    } else if (qobject_cast<const QCheckBox *>(&b)) {
        // This rectangle already leaves out the check mark, so an icon with its 4 px gap is all
        // that remains to subtract.
        room = style->subElementRect(QStyle::SE_CheckBoxContents, &opt, &b).width();
        if (!b.icon().isNull())
            room -= b.iconSize().width() + 4;
    } else if (qobject_cast<const QRadioButton *>(&b)) {
        room = style->subElementRect(QStyle::SE_RadioButtonContents, &opt, &b).width();
        if (!b.icon().isNull())
            room -= b.iconSize().width() + 4;
    } else if (const auto *tool = qobject_cast<const QToolButton *>(&b)) {
        // A button that shows just its icon draws no caption. One set to icon-only but without an
        // icon is still measured.
        if (tool->toolButtonStyle() == Qt::ToolButtonIconOnly && !tool->icon().isNull())
            return;
        // The size hint already includes the icon, arrow and frame of the tool button, so it is
        // compared with the full width instead of a separate text room.
        out.narrow(b, text, tool->sizeHint().width(), tool->width());
        out.clipped(b, text);
        return;
    } else if (qobject_cast<const QToolBox *>(b.parentWidget())) {
        // A tool box tab draws its caption 4 px from the left and 8 px from the right edge,
        // eliding what does not fit.
        room = b.width() - 12 - (b.icon().isNull() ? 0 : b.iconSize().width() + 8);
    } else {
        return;
    }
    out.narrow(b, text, textWidth(fm, text), room);
    out.clipped(b, text);
}

// Asks the style where it puts the title and reports a box too narrow to hold that place.
void checkGroupBox(Collector &out, const QGroupBox &box)
{
    const QString title = shownText(box.title());
    if (title.trimmed().isEmpty())
        return;
    QStyleOptionGroupBox opt;
    opt.initFrom(&box);
    opt.text = box.title();
    opt.textAlignment = box.alignment();
    opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    if (box.isCheckable())
        opt.subControls |= QStyle::SC_GroupBoxCheckBox;
    if (box.isFlat())
        opt.features |= QStyleOptionFrame::Flat;
    const QRect label = box.style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, &box);
    const QRect check = box.isCheckable()
                            ? box.style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxCheckBox, &box)
                            : QRect();
    // QRect::right() is the last pixel inside the rectangle, hence the + 1: a label from x = 10
    // that is 90 px wide ends at 99 and needs a box of 100. The check mark counts too, in case it
    // lies further right than the title.
    const int right = std::max(label.right(), check.isValid() ? check.right() : 0) + 1;
    out.narrow(box, title, right, box.width());
    out.clipped(box, title);
}

// Every shown column's caption against its width, and a column cut by the grid's edge where
// a window as wide as the screen would show all of the grid's columns (a grid wider than
// that scrolls by design). `spare` is the screen's width the window leaves free.
void checkHeader(Collector &out, const QHeaderView &header, int spare)
{
    const QAbstractItemModel *model = header.model();
    if (!model)
        return;
    QStyleOptionHeader opt;
    opt.initFrom(&header);
    const int margin = header.style()->pixelMetric(QStyle::PM_HeaderMargin, &opt, &header);
    const int mark = header.style()->pixelMetric(QStyle::PM_HeaderMarkSize, &opt, &header);
    const bool horizontal = header.orientation() == Qt::Horizontal;
    const int shown = horizontal ? header.viewport()->width() : header.viewport()->height();
    // Findings name the view that holds the header, so a header checked here needs a parent
    // widget.
    const QString grid = describe(*header.parentWidget());
    struct Section {
        QString text;
        int needs, pos, size;
        int lines, lineHeight;
    };
    QList<Section> sections;
    for (int logical = 0; logical < header.count(); ++logical) {
        // Hidden and zero-width sections show no caption, so they cannot cut one.
        if (header.isSectionHidden(logical) || header.sectionSize(logical) == 0)
            continue;
        const QString text = model->headerData(logical, header.orientation(), Qt::DisplayRole).toString();
        QFont font = header.font();
        const QVariant asked = model->headerData(logical, header.orientation(), Qt::FontRole);
        // The model's font may set just some attributes, such as bold; resolve takes the others
        // from the header's font.
        if (asked.canConvert<QFont>())
            font = qvariant_cast<QFont>(asked).resolve(font);
        const QFontMetrics fm(font);
        // A caption 80 px wide with a margin of 4 needs 88. If the column also carries the sort
        // arrow, a 16 px mark and one more margin bring it to 108.
        int needs = text.trimmed().isEmpty() ? 0 : textWidth(fm, text) + 2 * margin;
        if (horizontal && header.isSortIndicatorShown() && header.sortIndicatorSection() == logical)
            needs += mark + margin;
        if (text.trimmed().isEmpty())
            continue;
        // The position is relative to the viewport, so it is negative for a section scrolled
        // partly off to the left.
        sections.append({text, needs, header.sectionViewportPosition(logical), header.sectionSize(logical),
                         int(text.count(QLatin1Char('\n'))) + 1, fm.height()});
    }
    for (const Section &s : sections) {
        if (s.pos >= shown || s.pos + s.size <= 0)
            continue; // scrolled out of sight, not cut
        const QString what = QStringLiteral("column \"%1\" of %2").arg(s.text, grid);
        // Captions of a horizontal header lie along the section, so the section's size limits
        // them; row captions of a vertical header are limited by the header's own width.
        const int room = horizontal ? s.size : header.width();
        if (s.needs > room)
            out.add(QStringLiteral("%1: needs %2 px, has %3").arg(what).arg(s.needs).arg(room));
        if (!horizontal)
            continue;
        // All captions share the header's height: two lines of 15 px need 30.
        if (s.lines * s.lineHeight > header.height())
            out.add(QStringLiteral("%1: needs %2 px high, has %3").arg(what).arg(s.lines * s.lineHeight).arg(header.height()));
        // With 400 px shown, a column at 350 that is 100 wide has 50 of 100 px inside. It is
        // reported when the whole header would fit after widening the window by `spare`: with 200
        // px spare, up to a length of 600.
        if (s.pos + s.size > shown && header.length() <= shown + spare)
            out.add(QStringLiteral("%1: %2 of %3 px inside the grid").arg(what).arg(shown - s.pos).arg(s.size));
    }
}

// A value shown in a box the operator does not type in (a total, a name) must read whole.
void checkShownValue(Collector &out, const QLineEdit &edit)
{
    const QString text = edit.text().trimmed();
    // Fields the operator can edit may scroll their text, and a password field does not show its
    // value, so neither is measured.
    if (text.isEmpty() || edit.echoMode() != QLineEdit::Normal || !(edit.isReadOnly() || !edit.isEnabled()))
        return;
    QStyleOptionFrame opt;
    opt.initFrom(&edit);
    // The style insets the contents by this line width, so a field without a frame must pass 0.
    opt.lineWidth = edit.hasFrame() ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, &edit) : 0;
    const QMargins m = edit.textMargins();
    // The line edit keeps 2 px on each side of its text.
    const int room = edit.style()->subElementRect(QStyle::SE_LineEditContents, &opt, &edit).width() - m.left() - m.right() - 4;
    out.narrow(edit, text, edit.fontMetrics().horizontalAdvance(text), room);
}

// A choice the operator reads in a box he does not type in: the current item must show
// whole in the box's text field.
void checkCombo(Collector &out, const QComboBox &combo)
{
    // An editable box is typed in and can scroll, like an ordinary line edit.
    if (combo.isEditable())
        return;
    const QString text = combo.currentText();
    if (text.trimmed().isEmpty())
        return;
    QStyleOptionComboBox opt;
    opt.initFrom(&combo);
    opt.editable = false;
    opt.frame = combo.hasFrame();
    opt.currentText = text;
    opt.currentIcon = combo.itemIcon(combo.currentIndex());
    opt.iconSize = combo.iconSize();
    opt.subControls = QStyle::SC_All;
    QRect room = combo.style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, &combo);
    // The icon is drawn inside the edit field's rectangle, so the text starts after it and a 4 px
    // gap.
    if (!opt.currentIcon.isNull())
        room.setLeft(room.left() + opt.iconSize.width() + 4);
    out.narrow(combo, text, textWidth(combo.fontMetrics(), text), room.width());
    out.clipped(combo, text);
}

// A status bar draws its message from 6 px in, up to 12 px before its right edge, its
// size grip or its first permanent widget, on one line and without eliding.
void checkStatusBar(Collector &out, const QStatusBar &bar)
{
    const QString text = bar.currentMessage();
    if (text.trimmed().isEmpty())
        return;
    // A bar 400 px wide gives a right limit of 388. A permanent widget at x = 300 moves it to 298,
    // and the 6 px start leaves 292 px for the message.
    int right = bar.width() - 12;
    // While a message shows, the widgets still visible on the bar are its permanent ones.
    for (const QWidget *child : bar.findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (child->isVisible())
            right = std::min(right, child->x() - (qobject_cast<const QSizeGrip *>(child) ? 0 : 2));
    out.narrow(bar, text, textWidth(bar.fontMetrics(), text), right - 6);
    out.clipped(bar, text);
}

} // namespace

// Returns one line for each finding, or an empty list when none is made. The form must already be
// shown and laid out, because widgets that are not visible are skipped and the current sizes are
// what is measured.
CutTexts cutTexts(const QWidget &form)
{
    Collector out(form);
    const QScreen *screen = form.screen();
    // A window 1200 px wide on a screen with 1920 px available leaves 720. Without a screen, or
    // with a window wider than it, the result is 0, and checkHeader then allows for no widening.
    const int spare = screen ? std::max(0, screen->availableGeometry().width() - form.window()->width()) : 0;
    // findChildren returns descendants only, so the form itself is put in first.
    QList<const QWidget *> widgets{&form};
    for (const QWidget *w : form.findChildren<QWidget *>())
        widgets.append(w);
    for (const QWidget *w : widgets) {
        // A dialog can be a child of the form and still be a window of its own; its widgets are
        // not part of this picture.
        if (!w->isVisible() || (w != &form && w->window() != form.window()))
            continue;
        // The first matching type wins. QHeaderView is itself a QAbstractScrollArea, so it has to
        // be asked for before the general scroll area at the end, which checks clipping alone.
        if (const auto *label = qobject_cast<const QLabel *>(w))
            checkLabel(out, *label);
        else if (const auto *button = qobject_cast<const QAbstractButton *>(w))
            checkButton(out, *button);
        else if (const auto *box = qobject_cast<const QGroupBox *>(w))
            checkGroupBox(out, *box);
        else if (const auto *header = qobject_cast<const QHeaderView *>(w))
            checkHeader(out, *header, spare);
        else if (const auto *edit = qobject_cast<const QLineEdit *>(w))
            checkShownValue(out, *edit);
        else if (const auto *bar = qobject_cast<const QStatusBar *>(w))
            checkStatusBar(out, *bar);
        else if (const auto *combo = qobject_cast<const QComboBox *>(w))
            checkCombo(out, *combo);
        else if (const auto *grid = qobject_cast<const QAbstractScrollArea *>(w))
            out.clipped(*grid, QString());
    }
    return out.lines();
}

// Selects the widest item in each combo box under the form, so that a later cutTexts judges the
// worst case. This really changes the selection, and code connected to the index change will run.
void showWidestItems(QWidget &form)
{
    for (QComboBox *box : form.findChildren<QComboBox *>()) {
        const QFontMetrics fm = box->fontMetrics();
        // Starting from the current item means a tie keeps the selection. With nothing selected,
        // -1 gives way to the first item; an empty box stays at -1.
        int widest = box->currentIndex();
        for (int i = 0; i < box->count(); ++i)
            if (widest < 0 || fm.horizontalAdvance(box->itemText(i)) > fm.horizontalAdvance(box->itemText(widest)))
                widest = i;
        box->setCurrentIndex(widest);
    }
}

QString screenshotFolder()
{
    // The macro must expand to a string literal, because QStringLiteral joins a prefix to it at
    // compile time.
    return QStringLiteral(VELMOR_SCREENSHOT_DIR);
}

// Returns what cutTexts found, plus a line if the picture failed, so an empty result also means
// the file was written. The form is left visible. The name comes without an extension, and an
// existing picture of that name is replaced.
CutTexts saveScreenshot(QWidget &form, const QString &name)
{
    if (!form.isVisible())
        form.show();
    // Lets pending layout and show events run first; otherwise the sizes measured could be those
    // from before the layout.
    QApplication::processEvents();
    CutTexts cut = cutTexts(form);
    const QString folder = screenshotFolder();
    // mkpath also succeeds for a folder that already exists. If it fails, the form is not grabbed
    // at all.
    if (!QDir().mkpath(folder) || !form.grab().save(QDir(folder).filePath(name + QStringLiteral(".png"))))
        cut.push_back("the picture " + name.toStdString() + ".png could not be written");
    return cut;
}

} // namespace velmor::test
