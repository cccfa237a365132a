#pragma once

#include "render/composer.h"
#include "stylefile/stylefile.h"
#include "window/andmaskshape.h"
#include "window/colorbutton.h"
#include "window/folders.h"
#include "window/imagebutton.h"
#include "window/resultpicture.h"
#include "window/stylelist.h"
#include "window/togglebutton.h"
#include "window/toolbarcommands.h"

#include <QKeySequence>
#include <QMap>
#include <QPointer>
#include <QWidget>
#include <array>

class AdvancedSettingsDialog;
class CallerWindowService;
class Desktop;
class Dialogs;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollBar;

// The program's one window. The editing controls hold the style; every edit
// raises its event at once, nested in whatever changed the control, and the
// event re-renders the image.
class Form1 : public QWidget
{
    Q_OBJECT
public:
    Form1(Dialogs& dialogs, Desktop& desktop, CallerWindowService& callerWindows,
          FolderPlaces places, QString commandLine, QWidget* parent = nullptr);

    // The start-up sequence, run once before the window is first shown.
    void Load();

    // The style as the controls hold it now.
    TextStyle CurrentStyle() const;

    // How a new text takes the old one's place: afresh, the text box's undo
    // history starting over, or as one edit that its Undo (Ctrl+Z) takes back.
    enum class TextReplacement { Fresh, Undoable };

    // Programmatic changes, raising the events a user's edit would.
    void SetText(const QString& text, // Change of Text1
                 TextReplacement how = TextReplacement::Fresh);
    void SelectFont(const QString& name);  // Click of ComboFont1
    void SetSizeText(const QString& text); // Change of ComboFS1
    void SelectSizeEntry(int index);       // Click of ComboFS1

    void RenderTextImage();
    void UpdateScrollBars();

    // Loads a style file into the controls; a path that names no ordinary
    // file changes nothing. The controls' events run as each value arrives,
    // but the image is rendered once, at the end.
    void ReadStyleFile(const QString& path, TextReplacement how = TextReplacement::Fresh);
    // Writes the current style; returns what went wrong, or an empty string.
    // *lossy tells whether characters were replaced by "?".
    QString WriteStyleFile(const QString& path, bool* lossy = nullptr) const;

    // Writes the whole picture to a file the user names, as BMP, JPEG or PNG.
    void ExportImage();
    // Runs the toolbar command of the button ImageOp(index).
    void ImageOp_Click(int index);
    // The toolbar's commands, each whole (what it is called, shows, is
    // pressed with and runs).
    static const ToolbarCommandTable& ToolbarCommands();

    // Opens the style-file panel: 9 in save mode, 10 in open mode.
    void ShowFilePanel(int index);
    void Command1_Click(int index);

    QString UserFolder;
    QString DataFolder;

    // Closes the window for a request that no person watches (a signal at a
    // log-out or shut-down of the system): what fails is reported on stderr
    // alone, and nothing waits for an answer.
    void CloseUnattended();
    // Writes the autosave for a session manager that saves the session:
    // the window stays, and nothing waits for an answer.
    void SaveForSession();

    // The outer size the layout's limits apply to.
    QSize OuterSize() const;

    // The controls, under the names the program's code and style files use
    // for them. Control arrays with gaps map an index to its element.
    QMap<int, QLabel*> LabelVVer; // 0: the top banner; 2: the panel's title strip
    QLabel* LabelLnk;
    QMap<int, ImageButton*> ImageOp;
    QMap<int, AndMaskShape*> ShapeCMask; // 0 on the window, 2 in the panel
    QPlainTextEdit* Text1;
    QComboBox* ComboFont1;
    QLabel* FontCaption; // hidden: the font list's name for assistive tools
    std::array<QLabel*, 3> Label2;
    QComboBox* ComboFS1;
    std::array<ToggleButton*, 8> Check2;
    std::array<ColorButton*, 5> CommandCo1;
    QFrame* PictureFrm;
    ResultPicture* Picture1;
    QScrollBar* VScroll1;
    QScrollBar* HScroll1;
    QLabel* LabelInfo;
    QFrame* PictureM0; // the style-file panel PictureM(0)
    QLabel* LabelAlb;
    StyleList* FileAlb;
    std::array<QPushButton*, 2> Command1;
    QLabel* LabelM;
    QLineEdit* TextAlb;

    // The ShapeCMask element the hover highlight placed last.
    int HoverMaskIndex = 0;
    const TextImageRenderer& Renderer() const { return renderer_; }
    // The settings beyond the style that every render uses, kept per user
    // beside the autosave; setting them re-renders.
    const AdvancedSettings& Settings() const { return settings_; }
    void SetSettings(const AdvancedSettings& settings);
    // Whether the preview shows the whole picture scaled down to it.
    bool ShowsWholePicture() const { return wholePicture_; }
    // Where Picture1 stands in the viewport, in millimetres.
    QPointF Picture1PlaceMm() const { return picture1PlaceMm_; }
    QSizeF ViewportInnerSizeMm() const;

signals:
    // After every render that changed the picture.
    void Rendered();
    // After the shut-down sequence: the window is closing for good.
    void Closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // While the style panel is open, Tab and Shift+Tab go round its own
    // controls: the text box beneath it is out of sight.
    bool focusNextPrevChild(bool next) override;

private:
    void CreateControls();
    void CreateToolbar();
    void CreateFilePanel();
    void SetStackingOrder();
    void ConnectEvents();
    void SetTabOrder();
    void WatchMouseMoves();
    // The commands' keys, named in the buttons' tooltips.
    void CreateShortcuts();
    // What assistive tools call each control.
    void NameControls();
    // Whether a key that a text box would take for itself is a command's:
    // the command goes first.
    bool IsCommandKey(QEvent* event) const;

    void Text1_Change();
    void ComboFont1_Click();
    void ComboFS1_Click();
    void ComboFS1_Change();
    void Check2_Click();
    void CommandCo1_Click(int index);
    void ImageOp_MouseMove(int index);
    // The commands the toolbar table runs, besides the export and the panel.
    void NewText();
    void PrintImage();
    void CopyImage();
    void OpenHomePage();
    void OpenManual();
    // Opens an address or a file, or says what no program opened.
    void OpenOrSaySo(const QString& address, const QString& what);
    void OfferSaveName();
    void ShowOpenPanel();
    // The preview's commands.
    void ShowWholePicture();
    void ShowActualSize();
    void ShowAdvancedSettings();
    // The preview's context menu, made from the command table, at a point
    // on the screen.
    void ShowPreviewMenu(QPoint global);
    void CreatePreviewMenu();
    // How much the preview shrinks the picture to show it whole; 1 at its
    // own size.
    double ShownScale() const;
    // A surface's size as the preview shows it.
    QSizeF ShownSizeMm(const DrawingSurface& surface) const;
    ImageButton* MakeCommandButton(const ToolbarCommand& command, QWidget* parent);
    void HideHighlight();
    // The status line's text, which the picture also reports to assistive tools.
    void ShowStatus(const QString& text);
    void HScroll1_Change();
    void VScroll1_Change();

    void QueryUnload();
    void LayOutControls();
    void PlacePicture1(QPointF placeMm);
    // Centres a picture of this size in the viewport, in millimetres.
    void CentrePicture1(QSizeF pictureMm);

    void ResolveFolders();
    void MoveFilePanel();
    StyleFileFields StyleFields() const;
    void WriteAutosaveFile();
    void ReadUserSettings();
    // The settings file; returns what went wrong, or an empty string.
    QString WriteUserSettings() const;
    // The autosave, and the whole text kept beside it when it still belongs.
    void ReadAutosaveFile();
    void ConnectFilePanel();
    void FileAlb_Click();
    // The name box follows a pick by key; the focus stays in the list.
    void FileAlb_KeyPick();
    // Hides the panel, and the focus goes back to the text box it covered.
    void HideFilePanel();
    // The name box's focus and key events; true when the event is used up.
    bool FilePanelEvent(QObject* watched, QEvent* event);
    void RefreshFileList();
    void OpenNamedStyle(const QString& name);
    void SaveNamedStyle();
    void DeleteNamedStyle();
    QString PathInDataFolder(const QString& name) const { return DataFolder + u'/' + name; }

    void ApplyCallerMode();
    void HandOffToCaller();
    void WriteHandOffImage(const QString& path) const;
    void NotifyCaller(const QString& title, const QString& message);

    // Holds back renders and scroll-bar refreshes while it lives (a style
    // file's reading, the start), then runs each once if any was asked for:
    // the final image is the one the last of the nested events would have drawn.
    class RenderBatch
    {
    public:
        explicit RenderBatch(Form1& form);
        ~RenderBatch();
        RenderBatch(const RenderBatch&) = delete;
        RenderBatch& operator=(const RenderBatch&) = delete;

    private:
        Form1& form_;
    };
    int batchDepth_ = 0;
    bool renderPending_ = false;
    bool scrollPending_ = false;

    Dialogs& dialogs_;
    Desktop& desktop_;
    CallerWindowService& callerWindows_;
    const FolderPlaces places_;
    const QString commandLine_;
    TextImageRenderer renderer_;
    QWidget* viewportArea_;
    // The surfaces whose mouse moves hide the hover highlight.
    QList<QObject*> highlightHiders_;
    QPointF picture1PlaceMm_;
    QList<QKeySequence> commandKeys_;
    ColorRef colorDialogColor_ = RgbColor(0, 0, 0);
    QString text1Committed_; // the text Text1 last raised a Change for
    // The save dialog opens on the type chosen at the last export.
    int exportTypeIndex_ = 1;
    AdvancedSettings settings_;
    bool wholePicture_ = false;
    bool iconAsked_ = false; // the window icon, drawn once the window is first on the screen
    QPointer<AdvancedSettingsDialog> settingsDialog_;
    bool shutDownDone_ = false;
    bool unattended_ = false;
};
