#pragma once
// "Printing progress": a small always-on-top window with a bar and "Cancel" while a run goes to
// the printer.

#include <QDialog>
#include <QMargins>

class QProgressBar;

namespace kavelon::report {

class PrintProgress : public QDialog {
    Q_OBJECT
public:
    explicit PrintProgress(QWidget* parent = nullptr);
    void setPercent(int percent);
    bool cancelled() const { return cancelled_; }
    void setVisible(bool visible) override;

protected:
    void reject() override; // Esc and the close box cancel as "Cancel" does
    void showEvent(QShowEvent* event) override;

private:
    QProgressBar* bar_;
    QMargins announcedFrame_;
    bool cancelled_ = false;
};

} // namespace kavelon::report
