// The picture tables of the table (filled by the picture module).
#pragma once

struct PictureTables {
};
