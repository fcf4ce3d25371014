// The LIST command.
#pragma once

// 1 when every adapter was listed.
int CmndList();
