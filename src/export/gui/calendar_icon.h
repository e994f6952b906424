#pragma once
// A page of a wall calendar: the picture of the calendar buttons beside a month box.

#include <QIcon>

namespace mbc {

QIcon calendar_icon();

}  // namespace mbc
