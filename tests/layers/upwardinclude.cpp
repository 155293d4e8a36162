// SPDX-License-Identifier: GPL-3.0-or-later
// Built against the widget-free shell library only: it must not find the windows' headers.
#include "shell/datamodule.h"
#include "windows/mainwindow.h"
