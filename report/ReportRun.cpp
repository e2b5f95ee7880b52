/*
 * Lays a report definition out into a PageSet: one detail band per cursor row, stacked down the
 * page, with page elements added when each page ends. Lengths are hundredths of a millimetre,
 * while the vertical position runs in tenths. run walks the rows and asks beforeRow before each
 * one whether to go on. printBand starts a new page when the band no longer fits above the bottom
 * margin, and endPage reports each finished page through pageMade. TextMeasure caches font metrics
 * at the layout resolution to turn text widths into lengths, and fontIndex keeps each distinct
 * font once in pages_.fonts for items to refer to.
 */
#include "report/ReportRun.h"

#include "data/Errors.h"
#include "data/cursor/TableCursor.h"
#include "data/values/FieldText.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace kavelon::report {

double screenDotsPerInch() {
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        return screen->logicalDotsPerInchY();
    return 96.0;
}

// A zero or negative resolution falls back to 96.
TextMeasure::TextMeasure(double dotsPerInch) : dpi_(dotsPerInch > 0 ? dotsPerInch : 96.0) {}

// Sizes in whole pixels, at least 1: 10 pt at 96 dpi (1.333 pixels a point) gives 13.
QFont TextMeasure::qfont(const FontSpec& font, double pixelsPerPoint) {
    QFont f(font.family);
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(font.pointSize * pixelsPerPoint))));
    f.setBold(font.bold);
    return f;
}

Length TextMeasure::width(const FontSpec& font, const QString& text) {
    // A linear search over the fonts seen; metrics are built once per distinct spec.
    auto it =
        std::find_if(cache_.begin(), cache_.end(), [&](const Entry& e) { return e.spec == font; });
    if (it == cache_.end()) {
        cache_.push_back({font, QFontMetrics(qfont(font, dpi_ / 72.0))});
        it = cache_.end() - 1;
    }
    // One pixel is added, and the result is hundredths of a millimetre: 100 pixels at 96 dpi gives
    // 101 × 2540 / 96, rounded to 2672.
    const int pixels = it->metrics.horizontalAdvance(text) + 1;
    return static_cast<Length>(std::lround(pixels * 2540.0 / dpi_));
}

ReportRun::ReportRun(const ReportDefinition& definition, Orientation orientation,
                     TableCursor* cursor, double measureDpi)
    : definition_(definition), orientation_(orientation), cursor_(cursor), measure_(measureDpi) {
    const bool landscape = orientation_ == Orientation::Landscape;
    // Landscape swaps the definition's paper width and height.
    pages_.width = landscape ? definition_.paperHeight : definition_.paperWidth;
    pages_.height = landscape ? definition_.paperWidth : definition_.paperHeight;
    pages_.layoutDpi = measure_.dotsPerInch();
    // Each detail value is bound to a field index once, here; -1 when there is no active cursor or
    // no such field, and such values print empty.
    for (const TextElement& e : definition_.detail.values) {
        int field = -1;
        if (cursor_ && cursor_->Active())
            if (Field* f = cursor_->FindField(e.column))
                field = f->index();
        bound_.push_back({&e, field});
    }
}

int ReportRun::bottomLimitTenths() const {
    // Hundredths to tenths, truncating.
    return (pages_.height - definition_.bottomMargin) / 10;
}

bool ReportRun::run() {
    // Clears earlier pages, so a second run rebuilds the set from the first row.
    pages_.pages.clear();
    pageStarted_ = false;
    int rows = 0;
    if (cursor_ && cursor_->Active()) {
        cursor_->First();
        rows = cursor_->rowCount();
    }
    if (rows == 0) {
        if (definition_.detail.printIfEmpty)
            printBand(-1);
    } else {
        for (int row = 0; row < rows; ++row) {
            const Stop stop = beforeRow ? beforeRow(row, rows) : Stop::No;
            // Returns without ending the page under way, so pageMade is not called for it.
            if (stop == Stop::DropPage)
                return false;
            if (stop == Stop::EndPage) {
                if (pageStarted_)
                    endPage();
                return false;
            }
            printBand(row);
        }
    }
    if (pageStarted_)
        endPage();
    return true;
}

void ReportRun::startPage() {
    pages_.pages.emplace_back();
    // Room for 234 items: 25 bands of nine items and nine page elements.
    pages_.pages.back().items.reserve(9 * 25 + 9);
    pageStarted_ = true;
    positionTenths_ = definition_.topMargin / 10;
}

void ReportRun::endPage() {
    Page& page = pages_.pages.back();
    for (const TextElement& e : definition_.pageElements)
        addText(page, e, e.left, e.top, e.text);
    pageStarted_ = false;
    if (pageMade)
        pageMade(static_cast<int>(pages_.pages.size()));
}

void ReportRun::printBand(int row) {
    const int bandTenths = (definition_.detail.height + 5) / 10; // 10.58 mm takes 106 tenths
    // A new page when none is open or too little space is left: limit 2800, position 2750 and band
    // 106 leave 50, so the band moves on.
    if (!pageStarted_ || bottomLimitTenths() - positionTenths_ < bandTenths) {
        if (pageStarted_)
            endPage();
        startPage();
    }
    Page& page = pages_.pages.back();
    const Length top = positionTenths_ * 10;
    PageItem band;
    band.kind = PageItem::Fill;
    band.x = definition_.leftMargin;
    band.y = top;
    band.width = definition_.detail.width;
    band.height = definition_.detail.height;
    page.items.push_back(std::move(band));
    for (const BoundValue& b : bound_) {
        // Row -1 and unbound values give empty text.
        const QString text = row < 0 || b.field < 0 ? QString() : valueText(row, b.field);
        addText(page, *b.element, definition_.leftMargin + b.element->left, top + b.element->top,
                text);
    }
    positionTenths_ += bandTenths;
}

QString ReportRun::valueText(int row, int field) const {
    try {
        return fieldtext::display(cursor_->valueAt(row, field), cursor_->Fields(field).kind());
    } catch (const Error&) {
        // Any Error from reading or formatting the value is caught here.
        return {}; // a value that cannot be read prints as nothing
    }
}

// The first use appends the font; later equal specs get the same index.
std::uint16_t ReportRun::fontIndex(const FontSpec& font) {
    auto& fonts = pages_.fonts;
    for (std::size_t i = 0; i < fonts.size(); ++i)
        if (fonts[i] == font)
            return static_cast<std::uint16_t>(i);
    fonts.push_back(font);
    return static_cast<std::uint16_t>(fonts.size() - 1);
}

void ReportRun::addText(Page& page, const TextElement& element, Length left, Length top,
                        const QString& text) {
    // The item's width is the measured text width, not the element's designed width.
    const Length width = measure_.width(element.font, text);
    if (element.alignment == Alignment::Centre)
        left += (element.width - width) / 2; // the centre stays where it was designed
    PageItem item;
    item.x = left;
    item.y = top;
    item.width = width;
    item.height = element.height;
    item.kind = PageItem::Text;
    item.alignment = element.alignment;
    item.font = fontIndex(element.font);
    item.text = text;
    page.items.push_back(std::move(item));
}

// An estimate from capacities, plus each non-empty text's capacity in QChars and a fixed 16 bytes.
std::size_t PageSet::memoryUsage() const {
    std::size_t bytes = sizeof(*this) + pages.capacity() * sizeof(Page);
    for (const Page& p : pages) {
        bytes += p.items.capacity() * sizeof(PageItem);
        for (const PageItem& i : p.items)
            if (!i.text.isEmpty())
                bytes += static_cast<std::size_t>(i.text.capacity()) * sizeof(QChar) + 16;
    }
    return bytes;
}

} // namespace kavelon::report
