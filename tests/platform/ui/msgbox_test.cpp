/*
 * Tests the message-box layer in two ways. The first is ui::ScriptedOperator, which becomes the
 * current operator for its lifetime, records each MsgBox, InputBox and ShowModal call as a
 * RecordedBox, and answers from queued replies. The second is the real Qt operator, whose modal
 * boxes are found and driven by a polling timer. FitToScreen is also called directly, to check how
 * an overlong text is split into a shortened prompt and full details. In the Qt tests, WhenModal
 * must be armed before the blocking call, because that call returns only after the timer's action
 * has closed the box.
 */
#include "ui/msgbox.h"

#include <QAbstractButton>

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>
#include <algorithm>
#include <stdexcept>

#include "ui/language.h"

namespace {

using ui::RecordedBox;

TEST(ScriptedOperator, RecordsEachBoxAndAnswersFromItsQueues) {
    ui::ScriptedOperator op;
    // Replies queue per kind: two MsgBox answers, then two InputBox answers, where nullopt stands
    // for a cancelled input. Both Answer methods return something that allows chaining.
    op.AnswerMsgBox(ui::vbNo).AnswerMsgBox(ui::vbRetry).AnswerInputBox("abc").AnswerInputBox(std::nullopt);
    // PendingAnswers counts both queues together, so 2 + 2 = 4.
    EXPECT_EQ(op.PendingAnswers(), 4u);

    EXPECT_EQ(ui::MsgBox("¿Seguro?", ui::vbYesNo + ui::vbQuestion, "Borrar"), ui::vbNo);
    // A default-style box (vbOKOnly, as recorded below) still gets the queued vbRetry, so a
    // scripted answer is not checked against the buttons the style offers.
    EXPECT_EQ(ui::MsgBox("Falló"), ui::vbRetry);
    // The default "A1" does not come back; the queued "abc" replaces it.
    EXPECT_EQ(ui::InputBox("Código", "Buscar", "A1"), "abc");
    EXPECT_EQ(ui::InputBox("Código"), "");  // cancelled
    EXPECT_EQ(op.PendingAnswers(), 0u);

    // Shown keeps every box in call order, both kinds in one list.
    const std::vector<RecordedBox>& shown = op.Shown();
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0].kind, "MsgBox");
    EXPECT_EQ(shown[0].title, "Borrar");
    EXPECT_EQ(shown[0].prompt, "¿Seguro?");
    EXPECT_EQ(shown[0].style, ui::vbYesNo + ui::vbQuestion);
    EXPECT_EQ(shown[1].title, ui::kDefaultTitle);  // an empty title means the default one
    EXPECT_EQ(shown[1].style, ui::vbOKOnly);
    EXPECT_EQ(shown[2].kind, "InputBox");
    EXPECT_EQ(shown[2].title, "Buscar");
    EXPECT_EQ(shown[2].prompt, "Código");
    EXPECT_EQ(shown[3].title, ui::kDefaultTitle);
}

// With empty queues, each kind of call throws std::logic_error. The MsgBox message must name the
// kind, the title and the prompt, so a failing script shows which box had no answer.
TEST(ScriptedOperator, ABoxWithNothingQueuedThrowsNamingTheBox) {
    ui::ScriptedOperator op;
    try {
        ui::MsgBox("Sin respuesta", ui::vbOKOnly, "Aviso");
        FAIL() << "expected std::logic_error";
    } catch (const std::logic_error& e) {
        EXPECT_NE(std::string(e.what()).find("MsgBox"), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("Aviso"), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("Sin respuesta"), std::string::npos);
    }
    EXPECT_THROW(ui::InputBox("Código", "Buscar"), std::logic_error);
    QWidget form;
    form.setWindowTitle("Lista");
    // ShowModal with no OnModal action queued throws as well, and must not leave the form on
    // screen.
    EXPECT_THROW(ui::ShowModal(form), std::logic_error);
    // Each call is recorded before it throws, so all three boxes count.
    EXPECT_EQ(op.Shown().size(), 3u);  // still recorded
    EXPECT_FALSE(form.isVisible());
}

// Operators nest like a stack: destroying inner makes outer current again, and destroying outer
// brings back whatever was current before both.
TEST(ScriptedOperator, InstallsItselfForItsLifetimeAndRestoresThePreviousOperator) {
    // Held by reference, so its address can be compared once both scopes have ended.
    ui::Operator& qtOperator = ui::CurrentOperator();
    {
        ui::ScriptedOperator outer;
        EXPECT_EQ(&ui::CurrentOperator(), &outer);
        {
            ui::ScriptedOperator inner;
            EXPECT_EQ(&ui::CurrentOperator(), &inner);
        }
        EXPECT_EQ(&ui::CurrentOperator(), &outer);
    }
    EXPECT_EQ(&ui::CurrentOperator(), &qtOperator);
}

TEST(ScriptedOperator, ShowModalShowsTheFormRunsTheActionAndLeavesItClosed) {
    ui::ScriptedOperator op;
    QDialog dialog;
    dialog.setObjectName("FrmPrueba");
    dialog.setWindowTitle("Prueba");
    bool visibleDuringAction = false;
    // The action runs while the form is shown, so it sees the form visible. Its accept() is what
    // sets the Accepted result checked below.
    op.OnModal([&](QWidget& w) {
        visibleDuringAction = w.isVisible();
        static_cast<QDialog&>(w).accept();
    });
    ui::ShowModal(dialog);
    EXPECT_TRUE(visibleDuringAction);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());

    QWidget form;
    // An action that leaves the form open: ShowModal still hides the form before returning.
    op.OnModal([](QWidget&) {});  // leaves the form open
    ui::ShowModal(form);
    EXPECT_FALSE(form.isVisible());

    ASSERT_EQ(op.Shown().size(), 2u);
    EXPECT_EQ(op.Shown()[0].kind, "ShowModal");
    // For ShowModal, the record's title is the window title and its prompt is the object name.
    EXPECT_EQ(op.Shown()[0].title, "Prueba");
    EXPECT_EQ(op.Shown()[0].prompt, "FrmPrueba");
}

// The real operator, driven by a timer that acts on the box once it is up.
class QtOperatorTest : public ::testing::Test {
protected:
    // Each test here starts from the real operator, so the boxes really appear.
    void SetUp() override { ui::SetOperator(nullptr); }

    // Runs `act` on the active modal widget as soon as there is one.
    static void WhenModal(std::function<void(QWidget&)> act) {
        // The timer has no parent. It is deleted only through deleteLater, once it has found a
        // modal widget.
        auto* timer = new QTimer;
        QObject::connect(timer, &QTimer::timeout, [timer, act] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                // Stopping before act matters, because act ends the box's loop; a running timer
                // would fire again on whatever box comes next. deleteLater defers the deletion
                // until control is back in the event loop, outside this slot.
                timer->stop();
                timer->deleteLater();
                act(*w);
            }
        });
        // Polls every 10 ms, because the box becomes the active modal widget only after the
        // blocking call has entered its own event loop.
        timer->start(10);
    }
};

// Each style is a sum of a button set, an icon and a default-button flag. Clicking the default
// button makes expectedAnswer reveal which button is default: for example, vbOKCancel +
// vbDefaultButton2 makes Cancel the default, so vbCancel comes back.
TEST_F(QtOperatorTest, MessageBoxMapsButtonsIconAndDefaultButtonToTheAnswerCodes) {
    struct Case {
        int style;
        int expectedAnswer;  // the default button pressed
        QMessageBox::Icon icon;
        int buttonCount;
    };
    const Case cases[] = {
        {ui::vbOKOnly, ui::vbOK, QMessageBox::NoIcon, 1},
        {ui::vbOKCancel + ui::vbDefaultButton2, ui::vbCancel, QMessageBox::NoIcon, 2},
        {ui::vbAbortRetryIgnore + ui::vbCritical, ui::vbAbort, QMessageBox::Critical, 3},
        {ui::vbAbortRetryIgnore + ui::vbCritical + ui::vbDefaultButton3, ui::vbIgnore, QMessageBox::Critical, 3},
        {ui::vbYesNoCancel + ui::vbQuestion + ui::vbDefaultButton2, ui::vbNo, QMessageBox::Question, 3},
        {ui::vbYesNo + ui::vbExclamation, ui::vbYes, QMessageBox::Warning, 2},
        {ui::vbRetryCancel + ui::vbInformation, ui::vbRetry, QMessageBox::Information, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        QString title, text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        int buttons = 0;
        // Capturing locals by reference works here because MsgBox does not return until this
        // action has run and clicked.
        WhenModal([&](QWidget& w) {
            auto& box = dynamic_cast<QMessageBox&>(w);
            title = box.windowTitle();
            text = box.text();
            // Plain text means the markup in the prompt is shown literally, as the comparison with
            // "<b>texto</b>" below confirms.
            EXPECT_EQ(box.textFormat(), Qt::PlainText);
            icon = box.icon();
            buttons = static_cast<int>(box.buttons().size());
            box.defaultButton()->click();
        });
        // An empty title gives kDefaultTitle on the real box too.
        EXPECT_EQ(ui::MsgBox("<b>texto</b>", c.style, ""), c.expectedAnswer);
        EXPECT_EQ(title.toStdString(), ui::kDefaultTitle);
        EXPECT_EQ(text, "<b>texto</b>");
        EXPECT_EQ(icon, c.icon);
        EXPECT_EQ(buttons, c.buttonCount);
    }
}

// Qt's own buttons speak Spanish once its translation is in.
TEST_F(QtOperatorTest, StandardButtonsReadInSpanish) {
    // The Spanish Qt translation must install before Qt's standard buttons can be compared; "&"
    // marks a mnemonic.
    ASSERT_TRUE(ui::InstallSpanishQtTexts());
    struct Case {
        int style;
        QStringList texts;
    };
    const Case cases[] = {
        {ui::vbYesNo + ui::vbQuestion, {"&Sí", "&No"}},
        {ui::vbOKCancel, {"Aceptar", "Cancelar"}},
        {ui::vbAbortRetryIgnore, {"Interrumpir", "Reintentar", "Ignorar"}},
    };
    for (const Case& c : cases) {
        QStringList texts;
        WhenModal([&](QWidget& w) {
            for (QAbstractButton* button : dynamic_cast<QMessageBox&>(w).buttons()) texts << button->text();
            dynamic_cast<QMessageBox&>(w).defaultButton()->click();
        });
        ui::MsgBox("texto", c.style, "Prueba");
        // Button order is left to the box's layout, so both lists are sorted before the
        // comparison.
        texts.sort();
        QStringList expected = c.texts;
        expected.sort();
        EXPECT_EQ(texts.join('|').toStdString(), expected.join('|').toStdString());
    }
}

// A long list goes into the details, behind their button; over the program's
// wait cursor the box shows the normal pointer, and the wait cursor comes back.
TEST_F(QtOperatorTest, DetailsAndThePointerWhileTheBoxIsUp) {
    QString details;
    int buttons = 0;
    // Starts as a shape the box is not expected to show, so an action that never ran fails the
    // check.
    Qt::CursorShape pointer = Qt::BlankCursor;
    WhenModal([&](QWidget& w) {
        auto& box = dynamic_cast<QMessageBox&>(w);
        details = box.detailedText();
        buttons = static_cast<int>(box.buttons().size());
        // Read while the box is up: MsgBox must put an arrow pointer over the test's wait cursor.
        pointer = QApplication::overrideCursor()->shape();
        box.defaultButton()->click();
    });
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The fourth argument is the details text.
    EXPECT_EQ(ui::MsgBox("1000 comprobantes", ui::vbOKOnly, "Prueba", "A\nB"), ui::vbOK);
    // After the box closes, the wait cursor is back. The test then pops its own cursor, so no
    // override is left (the check below).
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    QApplication::restoreOverrideCursor();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(details, "A\nB");
    EXPECT_EQ(buttons, 2);  // OK and the details button
    EXPECT_EQ(pointer, Qt::ArrowCursor);

    WhenModal([&](QWidget& w) {
        details = dynamic_cast<QMessageBox&>(w).detailedText();
        dynamic_cast<QMessageBox&>(w).defaultButton()->click();
    });
    // A box given only a prompt has no details.
    ui::MsgBox("sin lista");
    EXPECT_TRUE(details.isEmpty());

    ui::ScriptedOperator op;
    op.AnswerMsgBox(ui::vbOK);
    ui::MsgBox("1000 comprobantes", ui::vbOKOnly, "Prueba", "A\nB");
    // The scripted operator records details too.
    EXPECT_EQ(op.Shown().at(0).details, "A\nB");
}

// A text too long for a box within the screen keeps its beginning and its
// end, and says what it left out between them; the whole text, and the
// details asked for, are in the details.
TEST(FitToScreen, KeepsTheBeginningAndTheEndAndTheWholeTextInTheDetails) {
    // Builds n lines, "línea 0", "línea 1", and so on, each followed by the given line end.
    const auto lineas = [](int n, const std::string& fin) {
        std::string t;
        for (int i = 0; i < n; ++i) t += "línea " + std::to_string(i) + fin;
        return t;
    };
    struct Caso {
        std::string texto;
        std::string detalles;
        std::string principio;  // empty: the text is shown whole
        std::string omitido;
        std::string final;
    };
    const std::string sesenta(60, 'x');
    const Caso casos[] = {
        {"Error de conexión\rDescripcion: no existe\r", "", "", "", ""},
        {"corto", "A\nB", "", "", ""},
        {std::string(1000, 'x') + "\n", "", "", "", ""},
        // Exactly 20 lines of the box, each of exactly 60 characters, fit.
        {[&] {
             std::string t;
             for (int i = 0; i < 20; ++i) t += sesenta + "\r\n";
             return t;
         }(),
         "", "", "", ""},
        {std::string(20 * 60, 'x'), "", "", "", ""},
        // One character more takes a line more.
        {std::string(20 * 60 + 1, 'x'), "", std::string(9 * 60, 'x') + " … (se omiten ", "caracteres", ""},
        {lineas(21, "\n"), "", "línea 0\n", "… (se omiten 4 líneas) …", "línea 20\n"},
        {lineas(200, "\r\n"), "", "línea 0\r\n", "… (se omiten 183 líneas) …", "línea 199\r\n"},
        {"/ruta/" + std::string(130000, 'd') + ".db\n - Desea Intentarlo Nuevamente???", "A\nB", "/ruta/ddd",
         "… (se omiten 129049 caracteres) …", "ddd.db\n - Desea Intentarlo Nuevamente???"},
        {std::string(5000, '\n'), "", "\n", "líneas) …", "\n"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.texto.substr(0, 40));
        const ui::BoxText mostrado = ui::FitToScreen(caso.texto, caso.detalles);
        if (caso.principio.empty()) {
            EXPECT_EQ(mostrado.prompt, caso.texto);
            EXPECT_EQ(mostrado.details, caso.detalles);
            continue;
        }
        // rfind with start 0 succeeds only when principio is a prefix of the prompt.
        EXPECT_EQ(mostrado.prompt.rfind(caso.principio, 0), 0u) << mostrado.prompt;
        EXPECT_NE(mostrado.prompt.find(caso.omitido), std::string::npos) << mostrado.prompt;
        EXPECT_TRUE(mostrado.prompt.ends_with(caso.final)) << mostrado.prompt;
        EXPECT_LT(mostrado.prompt.size(), 1400u);
        // The details hold the whole text, then a blank line and the requested details when any
        // were given.
        EXPECT_EQ(mostrado.details, caso.detalles.empty() ? caso.texto : caso.texto + "\n\n" + caso.detalles);
    }
}

// A list is cut between its items, saying how many it leaves out; a cut
// never falls inside a character of two UTF-16 units.
TEST(FitToScreen, CutsAListBetweenItsItemsAndNeverACharacterInTwo) {
    std::string lista = "No se grabaron los comprobantes ";
    // Item i reads "FC 0001-0000" followed by 1000 + i, so the items run from "FC 0001-00001001"
    // to "FC 0001-00001100", separated by ", ".
    for (int i = 1; i <= 100; ++i) lista += "FC 0001-0000" + std::to_string(1000 + i) + (i < 100 ? ", " : "");
    lista += ": vuelva a grabarlos.";
    const std::string cortada = ui::FitToScreen(lista, "").prompt;
    // Marks where items were dropped; the count of dropped items follows it.
    const std::size_t omitidos = cortada.find(", … y ");
    ASSERT_NE(omitidos, std::string::npos) << cortada;
    // Every item named, or counted among those left out.
    int nombrados = 0;
    // Counts every kept item by its "FC " prefix.
    for (std::size_t at = cortada.find("FC "); at != std::string::npos; at = cortada.find("FC ", at + 1)) ++nombrados;
    const int contados = std::stoi(cortada.substr(omitidos + std::string(", … y ").size()));
    // The kept items and the counted ones together must account for all 100.
    EXPECT_EQ(nombrados + contados, 100) << cortada;
    EXPECT_NE(cortada.find(" comprobantes más …, FC "), std::string::npos) << cortada;
    EXPECT_TRUE(cortada.ends_with("FC 0001-00001100: vuelva a grabarlos."));

    // "𝄞" is two UTF-16 units (four bytes): the beginning kept ends, and the
    // end kept begins, right inside one or right between two.
    const std::string clave = "\xF0\x9D\x84\x9E";
    // 540 units of beginning are kept, as in the case of 1201 'x's. With 539 'a's, the 540th unit
    // would be the first half of a pair, so the kept beginning must stop at the 'a's.
    for (const std::size_t antes : {9 * 60 - 1, 9 * 60}) {
        for (const std::string despues : {"", "b"}) {
            SCOPED_TRACE(std::to_string(antes) + despues);
            std::string texto(antes, 'a');
            for (int i = 0; i < 400; ++i) texto += clave;
            texto += despues;
            const std::string mostrado = ui::FitToScreen(texto, "").prompt;
            // fromStdString turns broken UTF-8 into replacement characters, so a count of zero
            // means no character was split.
            EXPECT_EQ(QString::fromStdString(mostrado).count(QChar::ReplacementCharacter), 0) << mostrado;
            const std::size_t corte = mostrado.find(" … (se omiten ");
            ASSERT_NE(corte, std::string::npos);
            EXPECT_EQ(mostrado.substr(0, corte), std::string(antes, 'a'));
            const std::string final = mostrado.substr(mostrado.find(") … ") + std::string(") … ").size());
            // The kept end is made of whole four-byte characters plus the optional "b".
            EXPECT_EQ(final.size() % clave.size(), despues.size());
            EXPECT_TRUE(final.starts_with(clave) && final.ends_with(clave + despues));
        }
    }
}

// A box of a text of 130,000 characters stays within the screen, its buttons
// in reach.
TEST_F(QtOperatorTest, ABoxOfAHugeTextStaysWithinTheScreen) {
    const std::string texto = " Estado de Sql: 08001\rDescripcion: no se pudo abrir el archivo (el nombre es demasiado largo): /" +
                              std::string(130000, 'd') + ".db\r - Desea Intentarlo Nuevamente??? ";
    QRect caja, pantalla;
    std::vector<QRect> botones;
    QString detalles, mostrado;
    WhenModal([&](QWidget& w) {
        auto& box = dynamic_cast<QMessageBox&>(w);
        caja = box.frameGeometry();
        // The available geometry excludes areas such as panels, so the box must fit inside what a
        // window may use.
        pantalla = box.screen()->availableGeometry();
        // Button rectangles are mapped to global coordinates so they can be compared with the
        // screen's geometry.
        for (QAbstractButton* b : box.buttons()) botones.emplace_back(b->mapToGlobal(QPoint(0, 0)), b->size());
        detalles = box.detailedText();
        mostrado = box.text();
        // No is clicked by name, not as the default, so the answer below checks that exact
        // mapping.
        box.button(QMessageBox::No)->click();
    });
    EXPECT_EQ(ui::MsgBox(texto, ui::vbYesNo + ui::vbCritical, " Error de Conexion a Base de Datos"), ui::vbNo);
    EXPECT_LE(caja.height(), pantalla.height());
    EXPECT_LE(caja.width(), pantalla.width());
    ASSERT_EQ(botones.size(), 3u);  // Sí, No and the details
    for (const QRect& b : botones) EXPECT_TRUE(pantalla.contains(b)) << b.y() << " " << pantalla.height();
    // The end of the text, trailing space included, survives the cut.
    EXPECT_TRUE(mostrado.endsWith(" - Desea Intentarlo Nuevamente??? "));
    std::string enDetalles = texto;  // the details read line ends as "\n"
    std::replace(enDetalles.begin(), enDetalles.end(), '\r', '\n');
    // The details carry the whole text, with each "\r" read as "\n".
    EXPECT_TRUE(detalles.toStdString() == enDetalles);
}

TEST_F(QtOperatorTest, InputBoxGivesTheTextOrEmptyWhenCancelled) {
    WhenModal([](QWidget& w) {
        auto& dialog = dynamic_cast<QInputDialog&>(w);
        // The third argument fills the input field before the user sees it.
        EXPECT_EQ(dialog.textValue(), "A1");
        dialog.setTextValue("Ñandú");
        dialog.accept();
    });
    EXPECT_EQ(ui::InputBox("Código", "Buscar", "A1"), "Ñandú");
    WhenModal([](QWidget& w) { dynamic_cast<QInputDialog&>(w).reject(); });
    // A rejected dialog gives an empty string, the same as a scripted nullopt.
    EXPECT_EQ(ui::InputBox("Código", "Buscar", "A1"), "");
}

TEST_F(QtOperatorTest, ShowModalReturnsWhenTheFormIsHiddenOrClosed) {
    QDialog dialog;
    WhenModal([](QWidget& w) { dynamic_cast<QDialog&>(w).accept(); });
    ui::ShowModal(dialog);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    QWidget form;
    bool wasModal = false;
    WhenModal([&](QWidget& w) {
        // A plain QWidget becomes the active modal widget while ShowModal waits on it.
        wasModal = &w == &form;
        w.close();
    });
    ui::ShowModal(form);
    EXPECT_TRUE(wasModal);
    EXPECT_FALSE(form.isVisible());

    // Never deleted by the test: with WA_DeleteOnClose, Qt deletes the widget after close(), while
    // ShowModal is still waiting on it.
    auto* deleted = new QWidget;
    deleted->setAttribute(Qt::WA_DeleteOnClose);
    WhenModal([](QWidget& w) { w.close(); });
    ui::ShowModal(*deleted);  // returns although the form is gone
}

}  // namespace
