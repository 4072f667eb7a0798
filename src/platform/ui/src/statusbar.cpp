/*
 * A status bar without a size grip that holds panels in the order they were added. Each panel
 * wraps a QLabel made a child of the bar, while the bar owns the panel objects through unique_ptr.
 * Panels are found by position, counting from 1, or by key compared with vb::Equals; a bad
 * position or an unknown key raises a standard run-time error.
 */
#include "ui/statusbar.h"

#include <QLabel>
#include <QString>

#include "vb/error.h"
#include "vb/text.h"

namespace ui {

void StatusBarPanel::SetText(std::string text) {
    text_ = std::move(text);
    label_->setText(QString::fromStdString(text_));
}

StatusBar::StatusBar(QWidget* parent) : QStatusBar(parent) { setSizeGripEnabled(false); }

StatusBar::~StatusBar() = default;

StatusBarPanel& StatusBar::AddPanel(std::string key, std::string text, int stretch) {
    auto* label = new QLabel(this);
    label->setObjectName(QString::fromStdString(key));
    addWidget(label, stretch);
    panels_.push_back(std::unique_ptr<StatusBarPanel>(new StatusBarPanel(label)));
    StatusBarPanel& panel = *panels_.back();
    panel.SetKey(std::move(key));
    panel.SetText(std::move(text));
    return panel;
}

StatusBarPanel& StatusBar::Panels(long index) {
    // Position 1 is panels_[0].
    if (index < 1 || index > PanelCount()) vb::RaiseStandard(kErrIndexOutOfBounds);
    return *panels_[static_cast<std::size_t>(index - 1)];
}

StatusBarPanel& StatusBar::Panels(std::string_view key) {
    for (const auto& panel : panels_) {
        if (vb::Equals(panel->Key(), key)) return *panel;
    }
    // RaiseStandard never returns, so no panel needs to be returned here.
    vb::RaiseStandard(kErrElementNotFound);
}

}  // namespace ui
