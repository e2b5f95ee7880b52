/*
 * Turns a PageSet into the byte layout of the page file and back, and saves and loads such files.
 * Writer appends little-endian fields to a growing buffer, and encodePages writes them in the
 * exact order decodePages reads them, so the two must change together. Reader walks the bytes with
 * a shrinking count of what remains, and every read goes through take, which refuses any overrun.
 * Structural faults raise "damaged", while well-formed files beyond what the report makes raise
 * "not ours". savePageFile writes through QSaveFile, and loadPageFile maps each outcome of reading
 * a regular file to its own PageFileError.
 */
#include "report/PageFile.h"

#include "app/RegularFile.h"

#include <QSaveFile>
#include <cmath>
#include <cstring>

namespace kavelon::report {

namespace {

// Eight bytes with no terminator, compared with memcmp over sizeof magic.
constexpr char magic[8] = {'K', 'V', 'P', 'A', 'G', 'E', 'S', '\n'};
constexpr std::uint32_t version = 2;
// decodePages takes 96 dots per inch for these files instead of reading a resolution field.
constexpr std::uint32_t firstVersion = 1; // without the layout resolution: 96 dots per inch
constexpr std::uint32_t maxFonts = 64;
constexpr std::uint32_t maxPages = 1000000;
constexpr std::uint32_t maxItems = 100000;
constexpr std::uint32_t maxFamilyBytes = 256;
constexpr std::uint32_t maxTextBytes = 4096;
// Coordinates are hundredths of a millimetre, so 100000 is 1000 mm.
constexpr std::int32_t maxCoordinate = 100000; // one metre
constexpr qint64 maxFileBytes = qint64(1) << 30;
// A box item without text: kind 1, alignment 1, font 2 and four i32 of 4 bytes each, 20 in all;
// count uses it to bound item counts.
constexpr std::uint32_t smallestItemBytes = 20;
// What the orders report makes, with room to spare: 25 rows of eight values and nine captions a
// page, values of at most 255 characters, the title at 20 pt. A file beyond these is none of ours,
// and drawing it could hold every repaint for seconds.
constexpr int maxTextsPerPage = 512;
// Compared with QString::size, so these are UTF-16 units, not bytes.
constexpr int maxTextCharacters = 255;
// In points; the file stores hundredths, so the largest accepted stored size is 3600.
constexpr double maxPointSize = 36;

class Writer {
public:
    void raw(const void* p, int n) { bytes.append(static_cast<const char*>(p), n); }
    void u8(std::uint8_t v) { bytes.append(static_cast<char>(v)); }
    // Low byte first: 0x1234 is written as 0x34, then 0x12.
    void u16(std::uint16_t v) {
        for (int i = 0; i < 2; ++i)
            u8(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void u32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            u8(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    // The two's-complement bit pattern: -1 becomes ff ff ff ff.
    void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
    // The prefix counts UTF-8 bytes, not characters: "é" is written as length 2. No limit is
    // checked here.
    void string(const QString& s) {
        const QByteArray utf8 = s.toUtf8();
        u32(static_cast<std::uint32_t>(utf8.size()));
        bytes.append(utf8);
    }
    QByteArray bytes;
};

// For bytes that break the layout itself.
[[noreturn]] void damaged() {
    throw PageFileError(QStringLiteral("The page file is damaged"));
}

// For files that read but exceed what this program writes, or lack the magic.
[[noreturn]] void notOurs() {
    throw PageFileError(QStringLiteral("The file is not a report page file"));
}

class Reader {
public:
    explicit Reader(const QByteArray& b)
        : p_(reinterpret_cast<const unsigned char*>(b.constData())), left_(b.size()) {}
    qint64 left() const { return left_; }
    // Hands back the position before advancing; a negative length or one beyond what remains
    // throws before the pointer moves.
    const unsigned char* take(qint64 n) {
        if (n < 0 || n > left_)
            damaged();
        const unsigned char* at = p_;
        p_ += n;
        left_ -= n;
        return at;
    }
    std::uint8_t u8() { return *take(1); }
    std::uint16_t u16() {
        const unsigned char* b = take(2);
        // The bytes promote to int before the shift, so b[1] << 8 cannot overflow.
        return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
    }
    std::uint32_t u32() {
        const unsigned char* b = take(4);
        return std::uint32_t(b[0]) | (std::uint32_t(b[1]) << 8) | (std::uint32_t(b[2]) << 16) |
               (std::uint32_t(b[3]) << 24);
    }
    // The unsigned bits are reinterpreted first, so ff ff ff ff reads as -1 and is then
    // range-checked.
    std::int32_t i32(std::int32_t low, std::int32_t high) {
        const auto v = static_cast<std::int32_t>(u32());
        if (v < low || v > high)
            damaged();
        return v;
    }
    // Checks the count against the bytes left before any caller reserves. The product is 64-bit,
    // so 0xffffffff times 20 cannot wrap: 1000 items with 15 bytes left asks for 20000 and is
    // refused.
    std::uint32_t count(std::uint32_t low, std::uint32_t high, std::uint32_t bytesEach) {
        const std::uint32_t n = u32();
        if (n < low || n > high || qint64(n) * bytesEach > left_)
            damaged();
        return n;
    }
    // The length is capped before take, so a huge length is refused without reading.
    QString string(std::uint32_t maxBytes) {
        const std::uint32_t n = u32();
        if (n > maxBytes)
            damaged();
        const char* b = reinterpret_cast<const char*>(take(n));
        QString s = QString::fromUtf8(b, n);
        // Invalid UTF-8 turns into replacement characters; the text stays one line.
        if (s.contains(u'\n') || s.contains(u'\r') || s.contains(QChar(0)))
            damaged();
        return s;
    }

private:
    const unsigned char* p_;
    qint64 left_;
};

} // namespace

// Gives "Report pages (*.kvpages)".
QString pageFileFilter() {
    return QStringLiteral("Report pages (*.%1)").arg(QLatin1String(pageFileExtension));
}

QByteArray encodePages(const PageSet& pages) {
    Writer w;
    w.raw(magic, sizeof magic);
    w.u32(version);
    w.i32(pages.width);
    w.i32(pages.height);
    // The resolution in hundredths: 96 dpi is written as 9600.
    w.i32(static_cast<std::int32_t>(std::lround(pages.layoutDpi * 100)));
    w.u32(static_cast<std::uint32_t>(pages.fonts.size()));
    for (const FontSpec& f : pages.fonts) {
        w.string(f.family);
        // Hundredths of a point, rounded: 10.5 pt becomes 1050.
        w.i32(static_cast<std::int32_t>(std::lround(f.pointSize * 100)));
        w.u8(f.bold ? 1 : 0);
        // Alpha is dropped; the loader makes every colour opaque again.
        w.u32(f.colour.rgb() & 0xffffffu);
    }
    w.u32(static_cast<std::uint32_t>(pages.pages.size()));
    for (const Page& page : pages.pages) {
        w.u32(static_cast<std::uint32_t>(page.items.size()));
        for (const PageItem& i : page.items) {
            w.u8(i.kind);
            w.u8(i.alignment == Alignment::Centre ? 1 : 0);
            w.u16(i.font);
            w.i32(i.x);
            w.i32(i.y);
            w.i32(i.width);
            w.i32(i.height);
            // Box items end after their height; only texts carry a string.
            if (i.kind == PageItem::Text)
                w.string(i.text);
        }
    }
    return w.bytes;
}

PageSet decodePages(const QByteArray& bytes) {
    Reader r(bytes);
    // Too short or wrong magic counts as a foreign file rather than a damaged one.
    if (r.left() < qint64(sizeof magic) ||
        std::memcmp(r.take(sizeof magic), magic, sizeof magic) != 0)
        notOurs();
    const std::uint32_t fileVersion = r.u32();
    // Checked before any other field, since other versions may lay fields out differently.
    if (fileVersion != version && fileVersion != firstVersion)
        throw PageFileError(
            QStringLiteral("The report page file has a version this program cannot read"));
    PageSet pages;
    pages.width = r.i32(1, maxCoordinate);
    pages.height = r.i32(1, maxCoordinate);
    // Reading a resolution from a version 1 file would shift every later field; accepted values
    // give 10 to 2400 dpi.
    pages.layoutDpi = fileVersion == firstVersion ? 96.0 : r.i32(1000, 240000) / 100.0;
    // At least one font is required, as every item names one by index.
    const std::uint32_t fonts = r.count(1, maxFonts, 13);
    pages.fonts.reserve(fonts);
    for (std::uint32_t n = 0; n < fonts; ++n) {
        FontSpec f;
        f.family = r.string(maxFamilyBytes);
        // Up to 1000 pt reads structurally, but above 36 pt the file is refused as not ours.
        f.pointSize = r.i32(1, 100000) / 100.0;
        if (f.pointSize > maxPointSize)
            notOurs();
        const std::uint8_t bold = r.u8();
        if (bold > 1)
            damaged();
        f.bold = bold == 1;
        const std::uint32_t rgb = r.u32();
        if (rgb > 0xffffffu)
            damaged();
        f.colour = QColor::fromRgb(static_cast<QRgb>(rgb | 0xff000000u));
        pages.fonts.push_back(std::move(f));
    }
    const std::uint32_t pageCount = r.count(1, maxPages, 4);
    pages.pages.reserve(pageCount);
    for (std::uint32_t p = 0; p < pageCount; ++p) {
        Page page;
        // Zero is allowed: a page may hold no items.
        const std::uint32_t items = r.count(0, maxItems, smallestItemBytes);
        page.items.reserve(items);
        int texts = 0;
        for (std::uint32_t n = 0; n < items; ++n) {
            PageItem i;
            const std::uint8_t kind = r.u8();
            const std::uint8_t alignment = r.u8();
            i.font = r.u16();
            // The font index is checked against the fonts actually read.
            if (kind > 1 || alignment > 1 || i.font >= fonts)
                damaged();
            i.kind = static_cast<PageItem::Kind>(kind);
            i.alignment = alignment ? Alignment::Centre : Alignment::Left;
            i.x = r.i32(-maxCoordinate, maxCoordinate);
            i.y = r.i32(-maxCoordinate, maxCoordinate);
            i.width = r.i32(0, maxCoordinate);
            i.height = r.i32(0, maxCoordinate);
            if (i.kind == PageItem::Text) {
                i.text = r.string(maxTextBytes);
                // The text counter is per page, reset with each new page.
                if (++texts > maxTextsPerPage || i.text.size() > maxTextCharacters)
                    notOurs();
            }
            page.items.push_back(std::move(i));
        }
        pages.pages.push_back(std::move(page));
    }
    // Trailing bytes make the whole file damaged.
    if (r.left() != 0)
        damaged();
    return pages;
}

void savePageFile(const QString& fileName, const PageSet& pages) {
    QSaveFile file(fileName);
    // QSaveFile replaces the target only on commit, so a failure at any of the three steps leaves
    // an existing file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(encodePages(pages)) < 0 || !file.commit())
        throw PageFileError(QStringLiteral("Cannot write the file %1").arg(fileName));
}

PageSet loadPageFile(const QString& fileName) {
    const RegularFile file = readRegularFile(fileName, maxFileBytes);
    switch (file.outcome) {
    case RegularFile::Outcome::Read:
        return decodePages(file.bytes);
    case RegularFile::Outcome::NotAFile:
        throw PageFileError(QStringLiteral("%1 is not a file").arg(fileName));
    case RegularFile::Outcome::TooLarge:
        throw PageFileError(QStringLiteral("The file is too large to be a report page file"));
    case RegularFile::Outcome::CannotRead:
        throw PageFileError(QStringLiteral("Cannot read the file %1").arg(fileName));
    case RegularFile::Outcome::CannotOpen:
        // Falls out of the switch to the shared throw below, which also covers any outcome not
        // listed.
        break;
    }
    throw PageFileError(QStringLiteral("Cannot open the file %1").arg(fileName));
}

} // namespace kavelon::report
