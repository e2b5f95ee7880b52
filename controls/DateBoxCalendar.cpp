/*
 * Draws and drives the date box's drop-down calendar: a popup with month and year between four
 * step buttons, a row of short day names, six weeks of days and a today button. All geometry comes
 * from the constants below and from firstShown, the shownMonth date stepped back to the locale's
 * first day of the week. Painting and hit testing use the same rectangle functions, so clicks land
 * where cells are drawn. Mouse and key events run inside guard and change the date only through
 * select, which repaints and calls announce to tell assistive tools what moved. A chosen date
 * leaves through the picked signal.
 */
#include "controls/DateBoxCalendar.h"

#include "app/Guard.h"
#include "controls/DateBox.h"
#include "controls/ItemViewAccessible.h"
#include "data/values/SystemLocale.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <algorithm>

namespace kavelon {

namespace {

constexpr int TitleHeight = 20;
constexpr int NamesTop = 22;
constexpr int RowHeight = 15;
// The day grid starts one pixel below the names row, at 22 + 15 + 1 = 38, leaving room for the
// rule drawn at GridTop - 1.
constexpr int GridTop = NamesTop + RowHeight + 1;
constexpr int CellWidth = 27;
// Centres the seven columns, 7 * 27 = 189 pixels wide, in the popup.
constexpr int GridLeft = (DateBoxCalendar::Width - 7 * CellWidth) / 2;
constexpr int Weeks = 6;
// The today button sits 5 pixels below the sixth week, at 38 + 6 * 15 + 5 = 133.
constexpr int TodayTop = GridTop + Weeks * RowHeight + 5;
constexpr int TodayHeight = 22;

const QColor Cream(255, 251, 240);
const QColor SundayRed(200, 0, 0);
const QColor TodayFrame(0, 0, 128);

// Standalone month names start with a lower-case letter in some locales, so only the first
// character is raised.
QString capitalised(QString text) {
    if (!text.isEmpty())
        text[0] = text.at(0).toUpper();
    return text;
}

} // namespace

DateBoxCalendar::DateBoxCalendar(QWidget* owner)
    : QWidget(owner, Qt::Popup | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("DateBoxCalendar"));
    setFixedSize(Width, Height);
    setFocusPolicy(Qt::StrongFocus);
    // Opaque painting is declared because paint fills the whole rectangle first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    selected_ = today_ = QDate::currentDate();
    // Registers the accessibility factory, so this calendar and the other drawn controls get their
    // interfaces.
    accessibility::install();
}

QPoint DateBoxCalendar::placement(const QRect& box, const QRect& desktop) {
    // The popup prefers to sit under the box with right edges aligned, and moves above the box if
    // it would run past the desktop's bottom. The clamps then keep it on the desktop, and the max
    // keeps each upper bound from falling below the lower one when the desktop is smaller than the
    // popup.
    QPoint at(box.x() + box.width() - Width, box.y() + box.height());
    if (at.y() + Height > desktop.y() + desktop.height())
        at.setY(box.y() - Height);
    at.setX(std::clamp(at.x(), desktop.x(),
                       std::max(desktop.x(), desktop.x() + desktop.width() - Width)));
    at.setY(std::clamp(at.y(), desktop.y(),
                       std::max(desktop.y(), desktop.y() + desktop.height() - Height)));
    return at;
}

void DateBoxCalendar::showAt(const QPoint& topLeft, const QDate& selected, const QDate& today) {
    // The previous date counts only if the popup was already showing; an invalid one makes
    // announce reset the items and the name.
    const QDate before = isVisible() ? selected_ : QDate();
    today_ = today;
    // With no valid selected date, such as an empty box, the calendar starts at today.
    selected_ = selected.isValid() ? selected : today;
    move(topLeft);
    show();
    setFocus(Qt::PopupFocusReason);
    update();
    announce(before);
}

QRect DateBoxCalendar::titleRect() const {
    return QRect(1, 1, Width - 2, TitleHeight);
}

QRect DateBoxCalendar::stepRect(Step step) const {
    switch (step) {
    case Step::YearBack:
        return QRect(2, 2, 22, TitleHeight - 2);
    case Step::MonthBack:
        return QRect(25, 2, 20, TitleHeight - 2);
    case Step::MonthForward:
        return QRect(Width - 47, 2, 20, TitleHeight - 2);
    case Step::YearForward:
        return QRect(Width - 26, 2, 22, TitleHeight - 2);
    }
    return {};
}

QRect DateBoxCalendar::dayNameRect(int column) const {
    return QRect(GridLeft + column * CellWidth, NamesTop, CellWidth, RowHeight);
}

QDate DateBoxCalendar::firstShown() const {
    const QDate first = shownMonth();
    const int firstDay = systemLocale().firstDayOfWeek();
    // Steps back to the locale's first weekday; e.g. with Monday (1) first and a Thursday (4), it
    // steps back (4 - 1 + 7) % 7 = 3 days.
    return first.addDays(-((first.dayOfWeek() - firstDay + 7) % 7));
}

QRect DateBoxCalendar::dayRect(const QDate& date) const {
    const qint64 index = firstShown().daysTo(date);
    // Days outside the 42 shown have no cell.
    if (index < 0 || index >= 7 * Weeks)
        return {};
    return QRect(GridLeft + int(index % 7) * CellWidth, GridTop + int(index / 7) * RowHeight,
                 CellWidth, RowHeight);
}

QDate DateBoxCalendar::dateAt(const QPoint& point) const {
    const QRect grid(GridLeft, GridTop, 7 * CellWidth, Weeks * RowHeight);
    // Only points in the day grid are hits; integer division picks the cell, e.g. 40 pixels right
    // of GridLeft is column 1.
    if (!grid.contains(point))
        return {};
    const int column = (point.x() - GridLeft) / CellWidth;
    const int row = (point.y() - GridTop) / RowHeight;
    return firstShown().addDays(row * 7 + column);
}

QRect DateBoxCalendar::todayButtonRect() const {
    return QRect(GridLeft, TodayTop, 7 * CellWidth, TodayHeight);
}

QString DateBoxCalendar::titleText() const {
    const QLocale& locale = systemLocale();
    // The title follows the selected date's month and year, so every step changes it.
    return capitalised(locale.standaloneMonthName(selected_.month(), QLocale::LongFormat)) +
           QLatin1Char(' ') + QString::number(selected_.year());
}

QString DateBoxCalendar::todayButtonText() const {
    return QStringLiteral("Сегодня: ") + dateText(today_);
}

QString DateBoxCalendar::dateText(const QDate& date) const {
    const auto* box = qobject_cast<const DateBox*>(parentWidget());
    // The owning date box's mask makes dates read as the box shows them; without such a parent,
    // the system mask is used.
    const DateMask mask = box ? box->dateMask() : DateMask::system();
    return mask.textOf(date);
}

QString DateBoxCalendar::dayName(int column) const {
    const QLocale& locale = systemLocale();
    // Maps a column to Qt's weekday numbers 1 to 7; e.g. with Monday (1) first, column 6 gives (0
    // + 6) % 7 + 1 = 7, Sunday.
    const int weekday = (locale.firstDayOfWeek() - 1 + column) % 7 + 1;
    return locale.standaloneDayName(weekday, QLocale::ShortFormat);
}

void DateBoxCalendar::select(const QDate& date) {
    // Dates outside years 1 to 9999 are ignored, which keeps the selection within the range
    // DateMask::textOf writes.
    if (!date.isValid() || date.year() < 1 || date.year() > 9999)
        return;
    const QDate before = selected_;
    selected_ = date;
    update();
    announce(before);
}

void DateBoxCalendar::announce(const QDate& before) {
    // Nothing is sent when no tool is listening or the date did not change.
    if (!accessibility::listening() || selected_ == before)
        return;
    // A new month or year changes every cell and the title, so the items and the name are reset
    // before the current cell moves.
    if (!before.isValid() || before.year() != selected_.year() ||
        before.month() != selected_.month()) {
        accessibility::itemsReset(this);
        accessibility::nameChanged(this);
    }
    // A table has no value for the tools: the selected date is heard as the focused day, whose
    // description is the whole date.
    const qint64 index = firstShown().daysTo(selected_);
    // Row and column are the day offset divided by seven and taken modulo seven, as in dayRect.
    accessibility::currentItemMoved(this, int(index / 7), int(index % 7), hasFocus());
}

void DateBoxCalendar::paintEvent(QPaintEvent*) {
    guard([this] { paint(); });
}

void DateBoxCalendar::paint() {
    QPainter p(this);
    const QPalette& pal = palette();
    p.fillRect(rect(), pal.color(QPalette::Base));
    p.setPen(pal.color(QPalette::Shadow));
    p.drawRect(rect().adjusted(0, 0, -1, -1));

    // Title bar with the four step buttons around the month and year.
    p.fillRect(titleRect(), Cream);
    QFont bold = font();
    bold.setBold(true);
    p.setFont(bold);
    p.setPen(pal.color(QPalette::Text));
    // The title is centred between the two month buttons, so it never runs under them.
    const QRect between(stepRect(Step::MonthBack).right() + 1, 1,
                        stepRect(Step::MonthForward).left() - stepRect(Step::MonthBack).right() - 1,
                        TitleHeight);
    p.drawText(between, Qt::AlignCenter, titleText());
    p.setFont(font());
    const std::pair<Step, const char*> steps[] = {{Step::YearBack, "<<"},
                                                  {Step::MonthBack, "<"},
                                                  {Step::MonthForward, ">"},
                                                  {Step::YearForward, ">>"}};
    for (const auto& [step, caption] : steps) {
        const QRect r = stepRect(step);
        p.fillRect(r, pal.color(QPalette::Button));
        p.setPen(pal.color(QPalette::Mid));
        p.drawRect(r.adjusted(0, 0, -1, -1));
        p.setPen(pal.color(QPalette::ButtonText));
        p.drawText(r, Qt::AlignCenter, QString::fromLatin1(caption));
    }

    // Short day names from the week's first day on; Sunday in red.
    const QLocale& locale = systemLocale();
    const int firstDay = locale.firstDayOfWeek();
    for (int column = 0; column < 7; ++column) {
        const int weekday = (firstDay - 1 + column) % 7 + 1;
        p.setPen(weekday == Qt::Sunday ? SundayRed : pal.color(QPalette::Text));
        p.drawText(dayNameRect(column), Qt::AlignCenter, dayName(column));
    }
    p.setPen(pal.color(QPalette::Mid));
    p.drawLine(GridLeft, GridTop - 1, GridLeft + 7 * CellWidth - 1, GridTop - 1);

    // The days: those of other months grey, Sundays red, the selected one highlighted, today
    // framed.
    const QDate first = firstShown();
    for (int i = 0; i < 7 * Weeks; ++i) {
        const QDate day = first.addDays(i);
        const QRect cell = dayRect(day);
        // Days outside the selected month are greyed, and their Sundays are pale red.
        const bool inMonth = day.month() == selected_.month();
        QColor ink = day.dayOfWeek() == Qt::Sunday ? SundayRed : pal.color(QPalette::Text);
        if (!inMonth)
            ink = day.dayOfWeek() == Qt::Sunday ? QColor(230, 150, 150) : pal.color(QPalette::Dark);
        if (day == selected_) {
            p.fillRect(cell.adjusted(1, 0, -1, 0), pal.color(QPalette::Highlight));
            ink = pal.color(QPalette::HighlightedText);
        }
        // Today's frame is drawn before the number, so the number stays on top.
        if (day == today_) {
            p.setPen(TodayFrame);
            p.drawRect(cell.adjusted(1, 0, -2, -1));
        }
        p.setPen(ink);
        p.drawText(cell, Qt::AlignCenter, QString::number(day.day()));
    }

    // The bold today button.
    const QRect button = todayButtonRect();
    p.fillRect(button, pal.color(QPalette::Button));
    p.setPen(pal.color(QPalette::Mid));
    p.drawRect(button.adjusted(0, 0, -1, -1));
    p.setFont(bold);
    p.setPen(pal.color(QPalette::ButtonText));
    p.drawText(button, Qt::AlignCenter, todayButtonText());
}

void DateBoxCalendar::mousePressEvent(QMouseEvent* event) {
    guard([&] { press(event); });
}

void DateBoxCalendar::press(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // A press outside the popup closes it.
    if (!rect().contains(at)) {
        // A click on the box's own button must not open the calendar again right away.
        if (const auto* box = qobject_cast<const DateBox*>(parentWidget())) {
            // The button is compared in global coordinates because the press lies outside the
            // popup's own coordinates.
            const QWidget* button = box->dropDownButton();
            const QRect buttonGlobal(button->mapToGlobal(QPoint(0, 0)), button->size());
            if (buttonGlobal.contains(event->globalPosition().toPoint()))
                setAttribute(Qt::WA_NoMouseReplay);
        }
        close();
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    // Step buttons change the selection and keep the calendar open; only the today button and a
    // day emit picked.
    if (stepRect(Step::YearBack).contains(at))
        select(selected_.addYears(-1));
    else if (stepRect(Step::MonthBack).contains(at))
        select(selected_.addMonths(-1));
    else if (stepRect(Step::MonthForward).contains(at))
        select(selected_.addMonths(1));
    else if (stepRect(Step::YearForward).contains(at))
        select(selected_.addYears(1));
    else if (todayButtonRect().contains(at))
        emit picked(today_);
    else if (const QDate day = dateAt(at); day.isValid())
        emit picked(day);
}

void DateBoxCalendar::mouseDoubleClickEvent(QMouseEvent* event) {
    guard([&] {
        const QPoint at = event->position().toPoint();
        const bool onStep =
            stepRect(Step::YearBack).contains(at) || stepRect(Step::MonthBack).contains(at) ||
            stepRect(Step::MonthForward).contains(at) || stepRect(Step::YearForward).contains(at);
        // A double click on the title, away from the step buttons, jumps back to today.
        if (titleRect().contains(at) && !onStep)
            select(today_);
        else
            press(event); // the second click of a quick pair still steps
    });
}

void DateBoxCalendar::keyPressEvent(QKeyEvent* event) {
    guard([&] { key(event); });
}

void DateBoxCalendar::key(QKeyEvent* event) {
    // Ctrl with Page Up or Page Down steps a year instead of a month.
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_PageUp:
        select(ctrl ? selected_.addYears(-1) : selected_.addMonths(-1));
        return;
    case Qt::Key_PageDown:
        select(ctrl ? selected_.addYears(1) : selected_.addMonths(1));
        return;
    case Qt::Key_Left:
        select(selected_.addDays(-1));
        return;
    case Qt::Key_Right:
        select(selected_.addDays(1));
        return;
    case Qt::Key_Up:
        select(selected_.addDays(-7));
        return;
    case Qt::Key_Down:
        select(selected_.addDays(7));
        return;
    case Qt::Key_T:
        select(today_);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        emit picked(selected_);
        return;
    case Qt::Key_Escape:
        close();
        return;
    default:
        break;
    }
    // A key whose text is t or T also jumps to today when its key code is another one.
    if (event->text() == QLatin1String("t") || event->text() == QLatin1String("T"))
        select(today_);
}

} // namespace kavelon
