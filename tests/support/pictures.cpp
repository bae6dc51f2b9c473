// The release's picture table.
#include "tests/support/pictures.h"

namespace velmora::support {

// Expected values for the archive's entries, one row each: stored name, unpacked size, then the
// time from year to second. Row order matters and is not alphabetical: _mire_eyecatch.g00 comes
// last. The seconds are all even because DOS times count in steps of two. The sizes add up to
// 6806488. With fewer than 21 rows the array would still compile, ending in entries with empty
// names and zeros.
const std::array<ReleasePicture, 21> kReleasePictures = {{
    {"CG_MY09_EX.g00", 2025387, 2017, 10, 13, 12, 11, 22},
    {"CG_MY19_mess.g00", 1860586, 2017, 10, 13, 11, 48, 30},
    {"_CONFIG_reset.g00", 10801, 2017, 9, 18, 22, 47, 32},
    {"_CONFIG_sound_base.g00", 499853, 2017, 9, 18, 22, 47, 24},
    {"_config_sys_base.g00", 492965, 2017, 9, 18, 22, 47, 8},
    {"_CONFIG_SYS_window.g00", 10491, 2017, 9, 18, 22, 46, 52},
    {"_cw_exit.g00", 45676, 2017, 9, 18, 22, 46, 50},
    {"_cw_load.g00", 45636, 2017, 9, 18, 22, 46, 48},
    {"_cw_save.g00", 45601, 2017, 9, 18, 22, 46, 46},
    {"_cw_select.g00", 45667, 2017, 9, 18, 22, 46, 42},
    {"_cw_title.g00", 91283, 2017, 9, 18, 22, 46, 38},
    {"_gal_btn_cg.g00", 15189, 2017, 9, 18, 22, 46, 34},
    {"_gal_btn_mus.g00", 15745, 2017, 9, 18, 22, 46, 32},
    {"_gal_btn_scn.g00", 15656, 2017, 9, 18, 22, 46, 30},
    {"_gal_btn_stop.g00", 10149, 2017, 9, 18, 22, 46, 28},
    {"_mm_00title.g00", 87060, 2017, 9, 18, 22, 46, 24},
    {"_MM_BASE.g00", 1266155, 2017, 9, 19, 22, 53, 56},
    {"_staff_logo.g00", 57858, 2017, 9, 18, 22, 46, 20},
    {"_sys_btn_sound.g00", 14669, 2017, 9, 18, 22, 46, 16},
    {"_sys_btn_system.g00", 15314, 2017, 9, 18, 22, 46, 12},
    {"_mire_eyecatch.g00", 134747, 2017, 9, 19, 22, 52, 48},
}};

}  // namespace velmora::support
