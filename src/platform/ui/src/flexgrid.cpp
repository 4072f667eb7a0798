// The flex grid model and the key codes.
#include "ui/flexgrid.h"

#include <algorithm>
#include <utility>

#include "vb/error.h"

namespace ui {

// Letters and digits map by their offset from 'A' and '0', and F1 to F24 by their offset from
// vk::F1. For example, Qt::Key_C gives 'A' + 2. Every key not listed returns 0, and the view
// raises no KeyDown for 0.
int VbKeyCode(int qtKey) {
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return 'A' + (qtKey - Qt::Key_A);
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return '0' + (qtKey - Qt::Key_0);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return vk::F1 + (qtKey - Qt::Key_F1);
    switch (qtKey) {
    case Qt::Key_Backspace: return vk::Back;
    // Backtab (Shift+Tab) reports the Tab code, and the Shift state reaches the handler separately
    // through VbShift.
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return vk::Tab;
    case Qt::Key_Return:
    case Qt::Key_Enter: return vk::Return;
    case Qt::Key_Shift: return vk::Shift;
    case Qt::Key_Control: return vk::Control;
    case Qt::Key_Alt: return vk::Menu;
    case Qt::Key_Escape: return vk::Escape;
    case Qt::Key_Space: return vk::Space;
    case Qt::Key_PageUp: return vk::PageUp;
    case Qt::Key_PageDown: return vk::PageDown;
    case Qt::Key_End: return vk::End;
    case Qt::Key_Home: return vk::Home;
    case Qt::Key_Left: return vk::Left;
    case Qt::Key_Up: return vk::Up;
    case Qt::Key_Right: return vk::Right;
    case Qt::Key_Down: return vk::Down;
    case Qt::Key_Insert: return vk::Insert;
    case Qt::Key_Delete: return vk::Delete;
    default: return 0;
    }
}

// Each held modifier adds its own bit, so Shift+Ctrl gives kShiftMask | kCtrlMask. Other modifiers
// add nothing.
int VbShift(Qt::KeyboardModifiers modifiers) {
    int shift = 0;
    if (modifiers & Qt::ShiftModifier) shift |= kShiftMask;
    if (modifiers & Qt::ControlModifier) shift |= kCtrlMask;
    if (modifiers & Qt::AltModifier) shift |= kAltMask;
    return shift;
}

// Sizes the cell vectors to the starting shape; texts_ is still empty, so Resize copies nothing.
FlexGrid::FlexGrid(QObject* parent) : QObject(parent) { Resize(rows_, cols_); }

// Cells are stored row by row and the product is taken in size_t, so it cannot overflow int. With
// 5 columns, cell (2,3) sits at 2*5+3 = 13. Nothing is checked here, so callers range-check first.
std::size_t FlexGrid::Index(int row, int col) const {
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(cols_) + static_cast<std::size_t>(col);
}

// On a grid with no rows or no columns every cell fails this check.
void FlexGrid::CheckCell(int row, int col) const {
    if (row < 0 || row >= rows_ || col < 0 || col >= cols_) {
        vb::RaiseStandard(kErrSubscriptRange);
    }
}

// Keeps every cell that still exists at its place.
void FlexGrid::Resize(int rows, int cols) {
    // Fresh vectors are built and old cells are moved in, because a new column count changes each
    // cell's position. Going from 3x4 to 2x5, cell (1,2) moves from index 6 to index 7. New cells
    // start blank with colour 0.
    std::vector<std::string> texts(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols));
    std::vector<std::uint32_t> colors(texts.size(), 0);
    std::vector<std::uint32_t> foreColors(texts.size(), 0);
    const int keepRows = std::min(rows, rows_);
    const int keepCols = std::min(cols, cols_);
    // Empty only on the first call from the constructor, when there is nothing to keep.
    if (!texts_.empty()) {
        for (int r = 0; r < keepRows; ++r) {
            for (int c = 0; c < keepCols; ++c) {
                // The target uses the new column count, while Index still reads the old cols_,
                // which is updated only below.
                const std::size_t to = static_cast<std::size_t>(r) * static_cast<std::size_t>(cols) + c;
                texts[to] = std::move(texts_[Index(r, c)]);
                colors[to] = backColors_[Index(r, c)];
                foreColors[to] = foreColors_[Index(r, c)];
            }
        }
    }
    texts_ = std::move(texts);
    backColors_ = std::move(colors);
    foreColors_ = std::move(foreColors);
    rows_ = rows;
    cols_ = cols;
    // Existing columns keep their width and alignment, added ones get the defaults, and trailing
    // ones are dropped.
    colWidths_.resize(static_cast<std::size_t>(cols), kDefaultColWidth);
    colAlignments_.resize(static_cast<std::size_t>(cols), flexAlignGeneral);
    // The fixed counts are clamped so they never exceed the new shape.
    fixedRows_ = std::min(fixedRows_, rows_);
    fixedCols_ = std::min(fixedCols_, cols_);
    // The upper bound is count-1 but never below 0, so a grid with zero rows still keeps row_ at
    // 0.
    auto clamp = [](int v, int count) { return std::clamp(v, 0, std::max(count - 1, 0)); };
    row_ = clamp(row_, rows_);
    rowSel_ = clamp(rowSel_, rows_);
    col_ = clamp(col_, cols_);
    colSel_ = clamp(colSel_, cols_);
}

// Negative counts raise an error; an unchanged count returns without emitting LayoutChanged.
void FlexGrid::SetRows(int rows) {
    if (rows < 0) vb::RaiseStandard(kErrInvalidRow);
    if (rows == rows_) return;
    Resize(rows, cols_);
    emit LayoutChanged();
}

void FlexGrid::SetCols(int cols) {
    if (cols < 0) vb::RaiseStandard(kErrInvalidCol);
    if (cols == cols_) return;
    Resize(rows_, cols);
    emit LayoutChanged();
}

// Every row may be fixed. LayoutChanged is emitted even when the value is unchanged.
void FlexGrid::SetFixedRows(int fixedRows) {
    if (fixedRows < 0 || fixedRows > rows_) vb::RaiseStandard(kErrInvalidRow);
    fixedRows_ = fixedRows;
    emit LayoutChanged();
}

void FlexGrid::SetFixedCols(int fixedCols) {
    if (fixedCols < 0 || fixedCols > cols_) vb::RaiseStandard(kErrInvalidCol);
    fixedCols_ = fixedCols;
    emit LayoutChanged();
}

// LeaveCell fires while row_ and col_ still name the old cell, and EnterCell fires after the move.
// The selection collapses onto the new current cell, and SelectionChanged is emitted even when the
// cell did not change.
void FlexGrid::MoveCurrent(int row, int col) {
    const bool moved = row != row_ || col != col_;
    if (moved) emit LeaveCell();
    row_ = row;
    col_ = col;
    rowSel_ = row;
    colSel_ = col;
    emit SelectionChanged();
    if (moved) emit EnterCell();
}

void FlexGrid::SetRow(int row) {
    if (row < 0 || row >= rows_) vb::RaiseStandard(kErrInvalidRow);
    MoveCurrent(row, col_);
}

void FlexGrid::SetCol(int col) {
    if (col < 0 || col >= cols_) vb::RaiseStandard(kErrInvalidCol);
    MoveCurrent(row_, col);
}

void FlexGrid::MoveToCell(int row, int col) {
    if (row < 0 || row >= rows_) vb::RaiseStandard(kErrInvalidRow);
    if (col < 0 || col >= cols_) vb::RaiseStandard(kErrInvalidCol);
    MoveCurrent(row, col);
}

// Moves only the far end of the selection; Row stays as the anchor, and no leave or enter events
// fire.
void FlexGrid::SetRowSel(int row) {
    if (row < 0 || row >= rows_) vb::RaiseStandard(kErrInvalidRow);
    rowSel_ = row;
    emit SelectionChanged();
}

void FlexGrid::SetColSel(int col) {
    if (col < 0 || col >= cols_) vb::RaiseStandard(kErrInvalidCol);
    colSel_ = col;
    emit SelectionChanged();
}

const std::string& FlexGrid::TextMatrix(int row, int col) const {
    CheckCell(row, col);
    return texts_[Index(row, col)];
}

// Setting the same text emits nothing.
void FlexGrid::SetTextMatrix(int row, int col, std::string text) {
    CheckCell(row, col);
    std::string& cell = texts_[Index(row, col)];
    if (cell == text) return;
    cell = std::move(text);
    emit CellChanged(row, col);
}

// Counts cells row by row: with 4 columns, index 9 is (2,1). An index past the last cell is caught
// by CheckCell inside TextMatrix.
const std::string& FlexGrid::TextArray(int index) const {
    if (cols_ == 0 || index < 0) vb::RaiseStandard(kErrSubscriptRange);
    return TextMatrix(index / cols_, index % cols_);
}

void FlexGrid::SetTextArray(int index, std::string text) {
    if (cols_ == 0 || index < 0) vb::RaiseStandard(kErrSubscriptRange);
    SetTextMatrix(index / cols_, index % cols_, std::move(text));
}

long FlexGrid::ColWidth(int col) const {
    if (col < 0 || col >= cols_) vb::RaiseStandard(kErrSubscriptRange);
    return colWidths_[static_cast<std::size_t>(col)];
}

// A width of 0 is accepted (the view hides such a column); the signal fires only on a real change.
void FlexGrid::SetColWidth(int col, long twips) {
    if (col < 0 || col >= cols_ || twips < 0) vb::RaiseStandard(kErrSubscriptRange);
    long& width = colWidths_[static_cast<std::size_t>(col)];
    if (width == twips) return;
    width = twips;
    emit ColumnChanged(col);
}

int FlexGrid::ColAlignment(int col) const {
    if (col < 0 || col >= cols_) vb::RaiseStandard(kErrSubscriptRange);
    return colAlignments_[static_cast<std::size_t>(col)];
}

// Any alignment outside flexAlignLeftTop..flexAlignGeneral raises the same subscript error as a
// bad column.
void FlexGrid::SetColAlignment(int col, int alignment) {
    if (col < 0 || col >= cols_ || alignment < flexAlignLeftTop || alignment > flexAlignGeneral) {
        vb::RaiseStandard(kErrSubscriptRange);
    }
    int& current = colAlignments_[static_cast<std::size_t>(col)];
    if (current == alignment) return;
    current = alignment;
    emit ColumnChanged(col);
}

// Applies to the current cell only and keeps just the low 24 bits of the colour. It raises an
// error when the grid has no cells and emits CellChanged even when the colour is unchanged.
void FlexGrid::SetCellBackColor(std::uint32_t color) {
    CheckCell(row_, col_);
    backColors_[Index(row_, col_)] = color & 0x00FFFFFFu;
    emit CellChanged(row_, col_);
}

std::uint32_t FlexGrid::CellBackColorAt(int row, int col) const {
    CheckCell(row, col);
    return backColors_[Index(row, col)];
}

void FlexGrid::SetCellForeColor(std::uint32_t color) {
    CheckCell(row_, col_);
    foreColors_[Index(row_, col_)] = color & 0x00FFFFFFu;
    emit CellChanged(row_, col_);
}

std::uint32_t FlexGrid::CellForeColorAt(int row, int col) const {
    CheckCell(row, col);
    return foreColors_[Index(row, col)];
}

// Only texts are emptied; colours, widths and alignments stay as they were.
void FlexGrid::Clear() {
    for (std::string& text : texts_) text.clear();
    emit LayoutChanged();
}

void FlexGrid::SetDataSource(const std::vector<std::string>& fieldNames,
                             std::vector<std::vector<std::string>> records) {
    // The shape is the fixed part plus one row per record and one column per field. With 1 fixed
    // row, 1 fixed column, 3 fields and 10 records the grid becomes 11x4.
    const int cols = fixedCols_ + static_cast<int>(fieldNames.size());
    const int rows = fixedRows_ + static_cast<int>(records.size());
    const std::size_t cells = static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
    // A result of the same shape as the one shown (the next page of a list)
    // changes only the cells that differ; another shape lays the grid out anew.
    const bool sameShape = rows == rows_ && cols == cols_;
    // The swaps leave the previous texts and colours in these locals for the comparison below,
    // while the grid gets blank cells with colour 0.
    std::vector<std::string> texts(cells);
    std::swap(texts, texts_);
    std::vector<std::uint32_t> backColors(cells, 0);
    std::swap(backColors, backColors_);
    std::vector<std::uint32_t> foreColors(cells, 0);
    std::swap(foreColors, foreColors_);
    rows_ = rows;
    cols_ = cols;
    colWidths_.resize(static_cast<std::size_t>(cols), kDefaultColWidth);
    colAlignments_.resize(static_cast<std::size_t>(cols), flexAlignGeneral);
    // Field names go into the last fixed row, shifted right past the fixed columns; with no fixed
    // rows they are not shown.
    if (fixedRows_ > 0) {
        for (std::size_t f = 0; f < fieldNames.size(); ++f) {
            texts_[Index(fixedRows_ - 1, fixedCols_ + static_cast<int>(f))] = fieldNames[f];
        }
    }
    // Fields beyond the name count are ignored, short records leave blanks, and record texts are
    // moved out of the argument.
    for (std::size_t r = 0; r < records.size(); ++r) {
        std::vector<std::string>& record = records[r];
        const std::size_t n = std::min(record.size(), fieldNames.size());
        for (std::size_t f = 0; f < n; ++f) {
            texts_[Index(fixedRows_ + static_cast<int>(r), fixedCols_ + static_cast<int>(f))] =
                std::move(record[f]);
        }
    }
    // The current cell becomes the first non-fixed cell, or the last cell when every row is fixed.
    // No LeaveCell or EnterCell fires.
    row_ = rowSel_ = std::min(fixedRows_, std::max(rows_ - 1, 0));
    col_ = colSel_ = std::min(fixedCols_, std::max(cols_ - 1, 0));
    // A cell is reported when its text changed, or when it had a colour, since all colours were
    // just reset to 0.
    if (sameShape) {
        for (int r = 0; r < rows_; ++r) {
            for (int c = 0; c < cols_; ++c) {
                const std::size_t i = Index(r, c);
                if (texts[i] != texts_[i] || backColors[i] != 0 || foreColors[i] != 0) emit CellChanged(r, c);
            }
        }
    } else {
        emit LayoutChanged();
    }
    // Emitted in both cases because the current cell was always reset.
    emit SelectionChanged();
}

}  // namespace ui
