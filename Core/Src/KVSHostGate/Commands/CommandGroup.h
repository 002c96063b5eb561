// The product's command group: the group of the host's command stack that holds the platform commands.
#pragma once

#include <Windows/Types.h>

// "TKVLPlenvo" for product code 2, "Morvelt" for 8, "MorveltADT" for 32, "Kavrix" for any other code
// (the platform context's product code).
const WCHAR* GetCommandGroupName();
