// Resource ids of bolthold.rc; also read by windres.
#pragma once

#define BOLTHOLD_ICON 1
#define BOLTHOLD_BANNER 101
