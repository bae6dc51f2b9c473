// The descriptions of the install and the uninstall hold together with their own steps: the
// archive copy a stop removes is the one the steps write and unpack.
#include "installer/procedure_description.h"

#include <gtest/gtest.h>

#include <string>

namespace velmora {
namespace {

// A stop removes the description's archive copy (and nothing else of the picture archive): the
// steps must write the picture archive under that name and unpack that file, or a stop would
// leave the copy in the game folder.
TEST(ProcedureDescription, TheArchiveCopyIsTheOneTheStepsWriteAndUnpack) {
    for (const Procedure procedure : kProcedures) {
        const ProcedureDescription& d = Describe(procedure);
        SCOPED_TRACE(::testing::Message() << "procedure " << static_cast<int>(procedure));
        EXPECT_EQ(d.procedure, procedure);
        int writes = 0, unpacks = 0;
        for (const ProcedureStep& step : d.table({L"mirelo_chs.exe", L"patch.xp3"})) {
            if (step.kind == ProcedureStep::Kind::Write && step.payload == PayloadId::PictureArchive) {
                ++writes;
                EXPECT_EQ(step.file, d.archiveCopy);
            }
            if (step.kind == ProcedureStep::Kind::Unpack) {
                ++unpacks;
                EXPECT_EQ(step.file, d.archiveCopy);
            }
        }
        EXPECT_EQ(writes, 1);
        EXPECT_EQ(unpacks, 1);
    }
}

}  // namespace
}  // namespace velmora
