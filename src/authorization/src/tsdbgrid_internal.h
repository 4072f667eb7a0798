// Pieces shared by the TsDbGrid sources.
#pragma once

#include <QAbstractListModel>
#include <QString>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

#include "authorization/tsdbgrid.h"
#include "helpers/helpers.h"
#include "ui/flexgrid.h"
#include "vb/error.h"

namespace authorization {

// The control library's error for a menu entry that does not exist.
inline constexpr long kErrIndiceFueraDeRango = 35600;
// Setting a list index outside the list.
inline constexpr long kErrValorNoValido = 380;

// Twips to the nearest pixel, and pixels to twips.
inline int Px(long twips) { return static_cast<int>(std::lround(static_cast<double>(twips) / ui::kTwipsPerPixel)); }
inline long Tw(int pixels) { return static_cast<long>(pixels) * ui::kTwipsPerPixel; }

// A text of `n` wide letters, to measure a column by.
inline std::string Equis(std::size_t n) { return std::string(n, 'X'); }

inline QString Q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
inline std::string Texto(const QString& s) { return s.toStdString(); }

// The control reports its failures through the helper library's error routine,
// without buttons and without a routine name.
inline int ReportarError(const vb::Error& error) { return helpers::gFunciones().ManejaError(error); }

// What the user does in most actions: the wait notice's title then.
inline constexpr const char* kCargandoLaLista = "Cargando la lista";

// Runs a handler the user started (helpers::AlUsuario: an error is shown once
// in it): a wait for another station within it shows the wait notice, with
// "Cancelar", titled with what the user does (`que`); once he gives up, the
// rest of the handler runs nothing on the database (foundation::AvisoDeEspera).
// An action started within another (an event pumped during a load) goes on
// under that one's notice.
void AlUsuario(const std::function<void()>& handler, const std::string& que = kCargandoLaLista);

// The page label's caption: eight blanks before and after the word; an
// approximate page number follows "≈".
inline std::string TextoPaginas(std::int64_t actual, std::int64_t ultima, bool aproximada = false) {
    return "        Página        " + std::string(aproximada ? "≈" : "") + std::to_string(actual) + " de " +
           std::to_string(ultima);
}

// A page asked for as the list's last, whatever its number.
inline constexpr std::int64_t kUltimaPagina = INT64_MAX;

// The page selector's entries "1".."n", made on demand: no entry is built or
// stored, so a count of a million pages costs nothing.
class TsDbGrid::PageList : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : count_; }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
        return QString::number(index.row() + 1);
    }
    void SetCount(std::int64_t count) {
        beginResetModel();
        count_ = static_cast<int>(std::clamp<std::int64_t>(count, 0, INT_MAX));
        endResetModel();
    }
    int Count() const { return count_; }

private:
    int count_ = 0;
};

// Marks a load in progress for its scope; the outermost one is the user's
// press, and what it counted is forgotten at its end.
class TsDbGrid::Ocupado {
public:
    explicit Ocupado(TsDbGrid& grid) : grid_(grid) { ++grid_.cargando_; }
    ~Ocupado() {
        if (--grid_.cargando_ == 0) grid_.contadaEnLaPulsacion_ = false;
    }
    Ocupado(const Ocupado&) = delete;
    Ocupado& operator=(const Ocupado&) = delete;

private:
    TsDbGrid& grid_;
};

}  // namespace authorization
