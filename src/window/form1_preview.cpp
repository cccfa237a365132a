// The preview's own commands: its context menu, the whole picture shown
// scaled down, and the settings beyond the style.
#include "window/form1.h"

#include "stylefile/atomicfile.h"
#include "stylefile/settingsfile.h"
#include "window/advancedsettingsdialog.h"
#include "window/dialogs.h"

#include <QAction>
#include <QFile>
#include <QFrame>
#include <QMenu>

namespace
{
// The preview's menu, in order; 0 stands for a separator.
constexpr std::array<int, 7> PreviewMenu{
    CopyCommand,         ExportCommand,     PrintCommand,           0,
    WholePictureCommand, ActualSizeCommand, AdvancedSettingsCommand};
} // namespace

void Form1::CreatePreviewMenu()
{
    // A right click anywhere in the viewport, and the Menu key or Shift+F10
    // while the picture has the focus.
    viewportArea_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(viewportArea_, &QWidget::customContextMenuRequested, this,
            [this](QPoint at) { ShowPreviewMenu(viewportArea_->mapToGlobal(at)); });
    auto* menuKey = new QAction(Picture1);
    menuKey->setShortcut(Qt::SHIFT | Qt::Key_F10);
    menuKey->setShortcutContext(Qt::WidgetShortcut);
    Picture1->addAction(menuKey);
    connect(menuKey, &QAction::triggered, this, [this] {
        const QRect shown = Picture1->rect().intersected(
            QRect(Picture1->mapFrom(viewportArea_, QPoint(0, 0)), viewportArea_->size()));
        ShowPreviewMenu(Picture1->mapToGlobal(shown.center()));
    });
}

void Form1::ShowPreviewMenu(QPoint global)
{
    // Shown without a loop of its own: the window goes on handling events
    // while it is open, and it goes when it closes.
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setAccessibleName(QStringLiteral("プレビューのメニュー"));
    for (const int index : PreviewMenu) {
        if (index == 0) {
            menu->addSeparator();
            continue;
        }
        // One of the two views, whichever the preview is not showing.
        if ((index == WholePictureCommand && wholePicture_) ||
            (index == ActualSizeCommand && !wholePicture_))
            continue;
        for (const ToolbarCommand& command : ToolbarCommands()) {
            if (command.index != index)
                continue;
            QAction* action = menu->addAction(QString::fromUtf8(command.toolTip), this,
                                              [this, index] { ImageOp_Click(index); });
            if (command.picture)
                action->setIcon(ToolbarIcon(command.picture));
            action->setShortcut(QKeySequence(command.key));
            // The window's own key runs the command; the menu only names it.
            action->setShortcutContext(Qt::WidgetShortcut);
        }
    }
    menu->popup(global);
}

double Form1::ShownScale() const
{
    if (!wholePicture_)
        return 1.0;
    const QSize picture = renderer_.Picture1.InnerSizePx();
    const QSize viewport = PictureFrm->contentsRect().size();
    return std::min({1.0, double(viewport.width()) / std::max(1, picture.width()),
                     double(viewport.height()) / std::max(1, picture.height())});
}

QSizeF Form1::ShownSizeMm(const DrawingSurface& surface) const
{
    return renderer_.ShownSizeMm(surface) * ShownScale();
}

void Form1::ShowWholePicture()
{
    wholePicture_ = true;
    Picture1->SetShownScale(ShownScale());
    CentrePicture1(ShownSizeMm(renderer_.Picture1));
    UpdateScrollBars();
}

void Form1::ShowActualSize()
{
    wholePicture_ = false;
    Picture1->SetShownScale(1.0);
    CentrePicture1(ShownSizeMm(renderer_.Picture1));
    UpdateScrollBars();
}

void Form1::ShowAdvancedSettings()
{
    if (!settingsDialog_) {
        settingsDialog_ = new AdvancedSettingsDialog(
            settings_,
            [this](QWidget* parent, ColorRef initial) {
                return dialogs_.ChooseColor(parent, initial);
            },
            this);
        settingsDialog_->setAttribute(Qt::WA_DeleteOnClose);
        connect(settingsDialog_, &AdvancedSettingsDialog::Changed, this, &Form1::SetSettings);
    }
    settingsDialog_->show();
    settingsDialog_->raise();
    settingsDialog_->activateWindow();
}

void Form1::SetSettings(const AdvancedSettings& settings)
{
    settings_ = settings.Clamped();
    RenderTextImage();
    UpdateScrollBars();
}

void Form1::ReadUserSettings()
{
    QFile file(UserFolder + u'/' + SettingsFileName);
    if (file.open(QIODevice::ReadOnly))
        settings_ = ReadSettingsFile(file.read(64 * 1024));
}

QString Form1::WriteUserSettings() const
{
    const QString path = UserFolder + u'/' + SettingsFileName;
    // Settings at their defaults need no file, and leave none behind.
    if (settings_ == AdvancedSettings{}) {
        QFile::remove(path);
        return {};
    }
    return WriteFileAtomically(path, SettingsFile(settings_));
}
