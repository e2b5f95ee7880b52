/*
 * Creates the thirteen windows, runs the message loop and destroys them again. Each window is
 * owned by its slot in one tuple. Its global pointer is set only after construction and cleared
 * only after destruction. runProgram shows any failure during creation in a fatal box and tears
 * down what was built. Otherwise it shows the main window and runs the loop unless the end is
 * already under way, then quits the help viewer and destroys the windows, last created first.
 */
#include "windows/shell/Startup.h"

#include "app/Buttons.h"
#include "app/MessageText.h"
#include "app/Messages.h"
#include "app/ModalShowing.h"
#include "data/Connection.h"
#include "data/Errors.h"
#include "windows/journal/Unit2.h"
#include "windows/journal/Unit3.h"
#include "windows/journal/Unit4.h"
#include "windows/reference/Unit10.h"
#include "windows/reference/Unit11.h"
#include "windows/reference/Unit12.h"
#include "windows/reference/Unit5.h"
#include "windows/reference/Unit6.h"
#include "windows/reference/Unit7.h"
#include "windows/reference/Unit8.h"
#include "windows/reference/Unit9.h"
#include "windows/shell/HelpCommand.h"
#include "windows/shell/Unit1.h"
#include "windows/shell/Unit13.h"

#include <QApplication>
#include <QFont>
#include <QLocale>
#include <memory>
#include <tuple>

namespace kavelon {

namespace {

// The windows own themselves through these; Form1 … Form13 are the views the windows use.
std::tuple<std::unique_ptr<TForm1>, std::unique_ptr<TForm2>, std::unique_ptr<TForm3>,
           std::unique_ptr<TForm4>, std::unique_ptr<TForm5>, std::unique_ptr<TForm6>,
           std::unique_ptr<TForm7>, std::unique_ptr<TForm8>, std::unique_ptr<TForm9>,
           std::unique_ptr<TForm10>, std::unique_ptr<TForm11>, std::unique_ptr<TForm12>,
           std::unique_ptr<TForm13>>
    forms;

// The global is set only after construction, so a constructor may use windows made before it
// (Form12 uses Form1) but its own global is still null.
template <std::size_t I, class Form> void create(Form*& global) {
    std::get<I>(forms) = std::make_unique<Form>();
    global = std::get<I>(forms).get();
}

// reset on a slot that was never filled does nothing, so a teardown after a failed creation passes
// over windows not yet made.
template <std::size_t I, class Form> void destroy(Form*& global) {
    std::get<I>(forms).reset();
    global = nullptr;
}

} // namespace

void applyFontSubstitutions() {
    // fontconfig would give Comic Neue and Caladea, which have no Cyrillic letters, and DejaVu
    // Sans, far wider than the old 11-pixel "MS Sans Serif".
    const std::pair<const char*, const char*> table[] = {
        {"MS Sans Serif", "Liberation Sans"}, {"Segoe UI", "Liberation Sans"},
        {"Tahoma", "Liberation Sans"},        {"Arial", "Liberation Sans"},
        {"Constantia", "DejaVu Serif"},       {"Georgia", "DejaVu Serif"},
        {"Cambria", "Liberation Serif"},      {"Times New Roman", "Liberation Serif"},
        {"Comic Sans MS", "Carlito"},         {"Calibri", "Carlito"},
        {"Courier New", "Liberation Mono"},
    };
    // Called from the Application constructor, before createForms builds any window.
    for (const auto& [family, substitute] : table)
        QFont::insertSubstitution(QString::fromLatin1(family), QString::fromLatin1(substitute));
}

void applyLocale() {
    // Only a system locale of C is replaced; any other system locale stays as it is.
    if (QLocale::system().language() == QLocale::C)
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
}

// Form1 is made and set as main window first, because the later windows open their cursors on
// Form1->ADOConnection1.
void createForms() {
    pressFocusedButtonsOnEnter();
    create<0>(Form1);
    setMainWindow(Form1);
    // The windows' sixteen cursors read the database in one state: on a server, a few round
    // trips in all rather than several for each cursor.
    const Connection::ReadingTogether together(*Form1->ADOConnection1);
    create<1>(Form2);
    create<2>(Form3);
    create<3>(Form4);
    create<4>(Form5);
    create<5>(Form6);
    create<6>(Form7);
    create<7>(Form8);
    create<8>(Form9);
    create<9>(Form10);
    create<10>(Form11);
    create<11>(Form12);
    create<12>(Form13);
}

void destroyForms() {
    destroy<12>(Form13);
    destroy<11>(Form12);
    destroy<10>(Form11);
    destroy<9>(Form10);
    destroy<8>(Form9);
    destroy<7>(Form8);
    destroy<6>(Form7);
    destroy<5>(Form6);
    destroy<4>(Form5);
    destroy<3>(Form4);
    destroy<2>(Form3);
    destroy<1>(Form2);
    // Form1 stops being the main window before it is destroyed, and only after all the other
    // windows are gone.
    setMainWindow(nullptr);
    destroy<0>(Form1);
}

int runProgram() {
    try {
        createForms();
    } catch (const Error& e) {
        messages().fatalBox(
            fatalText(QString::fromLatin1(e.className()), programFileName(), 0, e.message()));
        destroyForms();
        return 1;
    } catch (const std::exception& e) {
        messages().fatalBox(fatalText(QStringLiteral("Exception"), programFileName(), 0,
                                      QString::fromLocal8Bit(e.what())));
        destroyForms();
        return 1;
    }
    int exitCode = 0;
    // If the end was asked for during creation, the main window is never shown and the loop never
    // runs.
    if (!programEnding()) {
        showMainWindow(Form1);
        exitCode = QApplication::exec();
    }
    // Runs on both paths after creation succeeds, before the windows are destroyed.
    quitHelpViewer();
    destroyForms();
    return exitCode;
}

} // namespace kavelon
