#pragma once

#include "render/advancedsettings.h"

#include <QDialog>
#include <functional>
#include <optional>

class ColorButton;
class QSpinBox;

// 「詳細設定」: the settings beyond the style, each change raised at once so
// that the picture re-renders as it does for the toggles. It stays open
// beside the window; 「既定に戻す」 brings back the values every picture had
// before these settings existed.
class AdvancedSettingsDialog : public QDialog
{
    Q_OBJECT
public:
    using ColorChooser = std::function<std::optional<ColorRef>(QWidget*, ColorRef)>;

    AdvancedSettingsDialog(AdvancedSettings settings, ColorChooser chooseColor,
                           QWidget* parent = nullptr);

    AdvancedSettings Settings() const { return settings_; }

signals:
    void Changed(const AdvancedSettings& settings);

private:
    // Shows the settings in the controls without raising a change for each.
    void Show(const AdvancedSettings& settings);
    void Take(const AdvancedSettings& settings);

    AdvancedSettings settings_;
    ColorChooser chooseColor_;
    std::array<QSpinBox*, AdvancedNumbers.size()> numbers_{};
    ColorButton* outerRimColor_ = nullptr;
};
