#pragma once

// What the files of the file manager window share: TQTXFileManager.cpp (building the window and
// its menus), _Settings.cpp (texts, settings, opening and closing), _Folders.cpp (the phone's
// folder tree and file list, selection, block size, view modes), _Upload.cpp (dragging PC files
// onto the phone) and _Commands.cpp (download, preview, delete, refresh, progress, messages).

#include <QListWidgetItem>
#include <QVariant>

#include "phonefs/PhoneFile.h"

namespace hd::phonefs::ui::filemanager {

inline constexpr int kFileRole = Qt::UserRole + 1;
inline constexpr int kDesignedWidth = 760;
inline constexpr int kDesignedHeight = 600;
inline constexpr int kBlockSizes[] = {128, 256, 512, 1024};

// The phone file a list item stands for (its folder record owns it).
inline PhoneFile* FileOf(const QListWidgetItem* item) {
    return item != nullptr ? reinterpret_cast<PhoneFile*>(item->data(kFileRole).value<quintptr>()) : nullptr;
}

}  // namespace hd::phonefs::ui::filemanager
