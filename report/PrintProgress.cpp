#include "report/PrintProgress.h"

#include "app/BoxCommon.h"
#include "app/WindowHints.h"

#include <QProgressBar>
#include <QPushButton>

namespace kavelon::report {

PrintProgress::PrintProgress(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                          Qt::CustomizeWindowHint) {
    setObjectName(QStringLiteral("PrintProgress"));
    setWindowTitle(QStringLiteral("Printing progress"));
    setFixedSize(149, 97);
    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("ProgressBar1"));
    bar_->setRange(0, 100);
    bar_->setValue(0);
    bar_->setTextVisible(false);
    bar_->setGeometry(8, 16, 133, 17);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    cancel->setGeometry(37, 56, 75, 25);
    connect(cancel, &QPushButton::clicked, this, [this] { cancelled_ = true; });
    centreOnScreen(this);
}

void PrintProgress::setVisible(bool visible) {
    // Asked while the window is not yet mapped: the frame the window manager will put around it.
    if (visible && !isVisible())
        announcedFrame_ = frameBeforeMapping(this);
    QDialog::setVisible(visible);
}

void PrintProgress::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centred by its frame, as the other windows are, not by its client area.
    centreOnScreen(this, announcedFrame_);
}

void PrintProgress::setPercent(int percent) {
    if (bar_->value() != percent)
        bar_->setValue(percent);
}

void PrintProgress::reject() {
    cancelled_ = true;
}

} // namespace kavelon::report
