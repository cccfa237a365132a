/*
 * Builds a form with one spin box per entry of AdvancedNumbers and, in the row after the outer rim
 * width, a colour button for the outer rim colour. Every edit copies settings_, changes one field
 * and hands the copy to Take. Take drops a copy equal to settings_; otherwise it stores it, writes
 * all of it back into the controls with their signals blocked, and emits Changed once. Show reads
 * every control, so it can only run once the constructor has built them all.
 */
#include "window/advancedsettingsdialog.h"

#include "window/colorbutton.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace
{
// Each number's caption, unit and, where 0 turns it off, what 0 reads as;
// in the order of AdvancedNumbers.
struct NumberField {
    const char* caption;
    char key; // the caption's access key, Alt with it
    const char* suffix;
    const char* offText;
};
// Indexed by the same i as AdvancedNumbers in the loops below, so the two must list the numbers in
// the same order.
constexpr std::array<NumberField, AdvancedNumbers.size()> NumberFields{{
    {"縦中横（半角数字の桁数）", 'T', " 桁まで", "しない"},
    {"縁の太さ", 'W', " px", nullptr},
    {"外側の縁の太さ", 'O', " px", "なし"},
    {"影のぼかし", 'B', " px", "なし（くっきり）"},
    {"倍率", 'S', " 倍", nullptr},
}};
} // namespace

AdvancedSettingsDialog::AdvancedSettingsDialog(AdvancedSettings settings, ColorChooser chooseColor,
                                               QWidget* parent)
    : QDialog(parent), settings_(settings.Clamped()), chooseColor_(std::move(chooseColor))
{
    setWindowTitle(QStringLiteral("詳細設定"));
    auto* form = new QFormLayout;
    const auto caption = [&](const char* text, char key, QWidget* control) {
        const QString name = QString::fromUtf8(text);
        // The caption 縁の太さ with 'W' becomes "縁の太さ(&W)": the & makes W the access key, and setBuddy
        // sends Alt+W's focus to the control.
        auto* label = new QLabel(QStringLiteral("%1(&%2)").arg(name, QChar(key)), this);
        label->setBuddy(control);
        // Assistive tools read the control by its caption, and a number's
        // field within it too.
        control->setAccessibleName(name);
        // A QSpinBox edits through a QLineEdit child, which is named too; a ColorButton has no
        // such child, so only the button is named.
        if (auto* field = control->findChild<QLineEdit*>())
            field->setAccessibleName(name);
        form->addRow(label, control);
    };
    for (std::size_t i = 0; i < AdvancedNumbers.size(); ++i) {
        const AdvancedNumber& number = AdvancedNumbers[i];
        auto* spin = new QSpinBox(this);
        spin->setRange(number.least, number.most);
        spin->setSuffix(QString::fromUtf8(NumberFields[i].suffix));
        // Qt shows the special text in place of the number when the value is at the range's
        // minimum, so offText stands for number.least.
        if (NumberFields[i].offText)
            spin->setSpecialValueText(QString::fromUtf8(NumberFields[i].offText));
        // Each spin box keeps its own i, and the pointer-to-member in AdvancedNumbers[i] picks
        // which field of the copy to set.
        connect(spin, &QSpinBox::valueChanged, this, [this, i](int value) {
            AdvancedSettings changed = settings_;
            changed.*AdvancedNumbers[i].value = value;
            Take(changed);
        });
        numbers_[i] = spin;
        caption(NumberFields[i].caption, NumberFields[i].key, spin);
        if (AdvancedNumbers[i].value == &AdvancedSettings::outerRimWidth) {
            outerRimColor_ = new ColorButton(settings_.outerRimColor, this);
            connect(outerRimColor_, &QPushButton::clicked, this, [this] {
                // The chooser answers nothing when the user cancels, and then nothing changes.
                if (const std::optional<ColorRef> chosen =
                        chooseColor_(this, settings_.outerRimColor)) {
                    AdvancedSettings changed = settings_;
                    changed.outerRimColor = *chosen;
                    Take(changed);
                }
            });
            caption("外側の縁の色", 'C', outerRimColor_);
        }
    }
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* defaults =
        buttons->addButton(QStringLiteral("既定に戻す(&D)"), QDialogButtonBox::ResetRole);
    QPushButton* close = buttons->addButton(QStringLiteral("閉じる"), QDialogButtonBox::RejectRole);
    close->setDefault(true);
    // The defaults are a value-initialised AdvancedSettings; when they are already in use, Take
    // raises nothing.
    connect(defaults, &QPushButton::clicked, this, [this] { Take(AdvancedSettings{}); });
    // The close button has the reject role, so closing only hides the dialog and emits no further
    // change.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* note = new QLabel(QStringLiteral("画像の書き出し・コピー・印刷・受け渡しに使われます。\n"
                                           "保存したスタイルには含まれません。"),
                            this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(note);
    layout->addWidget(buttons);
    // The spin boxes were created at 0; this writes the clamped settings into them without raising
    // Changed.
    Show(settings_);
}

void AdvancedSettingsDialog::Show(const AdvancedSettings& settings)
{
    for (std::size_t i = 0; i < AdvancedNumbers.size(); ++i) {
        // Without the blocker, each setValue would call Take with a half-updated copy and emit
        // Changed once per field.
        const QSignalBlocker quiet(numbers_[i]);
        numbers_[i]->setValue(settings.*AdvancedNumbers[i].value);
    }
    outerRimColor_->SetColor(settings.outerRimColor);
}

void AdvancedSettingsDialog::Take(const AdvancedSettings& settings)
{
    if (settings == settings_)
        return;
    settings_ = settings;
    Show(settings_);
    emit Changed(settings_);
}
