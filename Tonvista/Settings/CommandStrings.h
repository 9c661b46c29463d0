// The analyser's own string-table entries that name the menus and commands
// in the command table.
#pragma once

// Registers them once; later calls do nothing. Called before the first
// caption is built, so the entries are linked in wherever the table is used.
void RegisterCommandStrings();
