// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "data_file.h"
#include "error_number.h"
#include "record_table.h"

// Loading and saving the data file, each giving the error number, 0 when
// none.
inline int load(RecordTable &table)
{
    return errorOf([&] { readDataFile(table); });
}

inline int save(const RecordTable &table)
{
    return errorOf([&] { writeDataFile(table); });
}
