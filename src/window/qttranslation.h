#pragma once

class QCoreApplication;

// Loads the toolkit's own Japanese strings (the colour and file dialogs, the
// buttons of message boxes: はい, いいえ, キャンセル) whatever the system's
// locale, since the whole window speaks Japanese. False when the translation
// is not installed; the toolkit's strings then stay English.
bool InstallToolkitJapanese(QCoreApplication& application);
