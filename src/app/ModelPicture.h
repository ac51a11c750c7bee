#pragma once

#include <QPixmap>

namespace hd::app {

// The pictures that come with the program, drawn rather than shipped: a handset outline per
// picture name of the model table (flip phones, slide and bar phones, each in its own colour
// with its model name on the screen).
QPixmap ModelPicture(int pictureIndex);
// The picture of a model table row (picture 0 for rows outside the table).
QPixmap ModelRowPicture(int handsetModel);
// The status bar's connection icon and the program's icon.
QPixmap ConnectionIcon();
QPixmap ProgramIcon();

}  // namespace hd::app
