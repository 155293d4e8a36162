// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QTableView;

/// Tints the current row of `view` before its cells are painted over it. Painting under the
/// cells instead of in a delegate keeps the row look with any delegate a column may get.
void paintCurrentRowHighlight(QTableView &view);
