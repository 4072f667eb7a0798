// Qt's boxes and the wait notice on a screen 1024 by 768 pixels, the
// smallest a station has: whatever their text, they and their buttons stay
// on it, and they keep what the user must read.
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ui/msgbox.h"

namespace {

QRect Pantalla() { return QApplication::primaryScreen()->geometry(); }

QRect EnPantalla(const QWidget& w) { return {w.mapToGlobal(QPoint(0, 0)), w.size()}; }

// The notice of a wait up now, if any.
QProgressDialog* AvisoVisible() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* aviso = qobject_cast<QProgressDialog*>(w); aviso && aviso->isVisible()) return aviso;
    }
    return nullptr;
}

// The message box up now, if any.
QMessageBox* CajaVisible() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* caja = qobject_cast<QMessageBox*>(w); caja && caja->isVisible()) return caja;
    }
    return nullptr;
}

QPushButton* BotonCancelar(QWidget& aviso) {
    for (QPushButton* b : aviso.findChildren<QPushButton*>()) {
        if (b->text() == "Cancelar") return b;
    }
    return nullptr;
}

class Pantalla1024Test : public ::testing::Test {
protected:
    void SetUp() override { ui::SetOperator(nullptr); }
    void TearDown() override { ui::WaitOver(); }

    // What a box showed, its buttons on the screen; it is answered with its
    // default button. The box is looked for once, within its own event loop,
    // where it is up: when it is not there the test fails at once, and the
    // modal window up instead, if any, is closed.
    struct Caja {
        QString texto;
        QString detalles;
        bool dentro = false;
    };
    static Caja Muestra(const std::string& texto, int estilo) {
        Caja caja;
        bool vista = false;
        const QObject alcance;  // no look for the box outlives this call
        QTimer::singleShot(0, &alcance, [&] {
            QMessageBox* box = CajaVisible();
            if (!box) {
                if (QWidget* otra = QApplication::activeModalWidget()) otra->close();
                return;
            }
            vista = true;
            caja.texto = box->text();
            caja.detalles = box->detailedText();
            caja.dentro = Pantalla().contains(box->frameGeometry());
            for (QAbstractButton* b : box->buttons()) caja.dentro = caja.dentro && Pantalla().contains(EnPantalla(*b));
            box->defaultButton()->click();
        });
        ui::MsgBox(texto, estilo, "Prueba");
        EXPECT_TRUE(vista) << "no box came up";
        return caja;
    }
};

TEST_F(Pantalla1024Test, TheScreenIs1024By768) { EXPECT_EQ(Pantalla(), QRect(0, 0, 1024, 768)); }

// The notice of a wait for a file of a path of 340 characters stays on the
// screen, its "Cancelar" in reach, the whole path in its lines; "Cancelar"
// ends the wait, and the notice goes once the wait is over.
TEST_F(Pantalla1024Test, TheWaitNoticeOfALongPathStaysOnTheScreenAndCancelarEndsTheWait) {
    std::string ruta;
    while (ruta.size() < 340) ruta += "/carpeta_de_la_empresa_" + std::to_string(ruta.size());
    ruta.resize(340);
    const std::string texto = "Esperando la base de datos " + ruta + ":\notra estación la tiene bloqueada (3 s).";

    ASSERT_TRUE(ui::Waiting(texto, " Conexion a Base de Datos"));
    QProgressDialog* aviso = AvisoVisible();
    ASSERT_NE(aviso, nullptr);
    EXPECT_TRUE(Pantalla().contains(aviso->frameGeometry())) << aviso->frameGeometry().width();
    QPushButton* cancelar = BotonCancelar(*aviso);
    ASSERT_NE(cancelar, nullptr);
    EXPECT_TRUE(Pantalla().contains(EnPantalla(*cancelar))) << EnPantalla(*cancelar).x();
    EXPECT_TRUE(aviso->labelText().remove('\n').contains(QString::fromStdString(ruta)));
    EXPECT_TRUE(aviso->labelText().endsWith("(3 s)."));

    cancelar->click();
    EXPECT_FALSE(ui::Waiting(texto, " Conexion a Base de Datos"));
    ui::WaitOver();
    EXPECT_EQ(AvisoVisible(), nullptr);

    // A new wait has a notice of its own, which goes when it is over.
    EXPECT_TRUE(ui::Waiting("Esperando", "Prueba"));
    EXPECT_NE(AvisoVisible(), nullptr);
    ui::WaitOver();
    EXPECT_EQ(AvisoVisible(), nullptr);
}

// A notice of a text no screen holds keeps its beginning and its end, and
// stays on the screen.
TEST_F(Pantalla1024Test, TheWaitNoticeOfAHugeTextKeepsHowLongItWaited) {
    const std::string texto =
        "Esperando la base de datos /" + std::string(130000, 'd') + ".db:\notra estación la tiene bloqueada (12 s).";
    ASSERT_TRUE(ui::Waiting(texto, " Conexion a Base de Datos"));
    QProgressDialog* aviso = AvisoVisible();
    ASSERT_NE(aviso, nullptr);
    EXPECT_TRUE(Pantalla().contains(aviso->frameGeometry()));
    EXPECT_TRUE(Pantalla().contains(EnPantalla(*BotonCancelar(*aviso))));
    EXPECT_TRUE(aviso->labelText().startsWith("Esperando la base de datos\n/ddd")) << aviso->labelText().toStdString();
    EXPECT_TRUE(aviso->labelText().endsWith("otra estación la tiene bloqueada (12 s)."));
}

// A box of a text of 130,000 characters keeps its question; one naming 100
// documents keeps what was refused and what to do, and says how many of
// them it leaves out. Both stay on the screen, the whole text in their details.
TEST_F(Pantalla1024Test, ACutBoxKeepsWhatWasRefusedAndWhatToDo) {
    const std::string conexion = " Estado de Sql: 08001\rNumero de Error: -2147467259\rDescripcion: no se pudo abrir el "
                                 "archivo (el nombre es demasiado largo): /" +
                                 std::string(130000, 'd') + ".db\rCodigo Nativo: 14\r - Desea Intentarlo Nuevamente??? ";
    Caja caja = Muestra(conexion, ui::vbYesNo + ui::vbCritical);
    EXPECT_TRUE(caja.dentro);
    EXPECT_TRUE(caja.texto.startsWith(" Estado de Sql: 08001"));
    EXPECT_TRUE(caja.texto.contains("Desea Intentarlo Nuevamente???")) << caja.texto.right(200).toStdString();
    EXPECT_TRUE(caja.texto.contains("se omiten")) << caja.texto.toStdString();

    std::string lote = "No se grabaron los comprobantes ";
    for (int i = 1; i <= 100; ++i) {
        lote += "Remito R 0001-" + std::to_string(10000000 + i) + (i < 99 ? ", " : i == 99 ? " y " : "");
    }
    lote += ": la base rechazó el lote que los llevaba (UNIQUE constraint failed: V_MV_STOCK.NUMERO). No se "
            "guardó nada de ellos; vuelva a grabarlos.";
    caja = Muestra(lote, ui::vbOKOnly + ui::vbCritical);
    EXPECT_TRUE(caja.dentro);
    const std::string visto = caja.texto.toStdString();
    EXPECT_EQ(visto.rfind("No se grabaron los comprobantes Remito R 0001-10000001, ", 0), 0u) << visto;
    EXPECT_NE(visto.find("Remito R 0001-10000099 y Remito R 0001-10000100: la base rechazó"), std::string::npos);
    EXPECT_NE(visto.find("vuelva a grabarlos."), std::string::npos);
    EXPECT_NE(visto.find(" comprobantes más …, "), std::string::npos) << visto;
    EXPECT_EQ(caja.detalles.toStdString(), lote);
}

}  // namespace
