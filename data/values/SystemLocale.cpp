/*
 * Picks the locale once, on first call, and keeps it for later calls. The collator is built once
 * from that chosen locale, so it follows the same fallback.
 */
#include "data/values/SystemLocale.h"

namespace kavelon {

const QLocale& systemLocale() {
    static const QLocale locale = [] {
        const QLocale system = QLocale::system();
        return system.language() == QLocale::C ? QLocale(QLocale::Russian, QLocale::Russia)
                                               : system;
    }();
    return locale;
}

const QCollator& systemCollator() {
    static const QCollator collator(systemLocale());
    return collator;
}

} // namespace kavelon
