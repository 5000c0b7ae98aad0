/*
 * Writes one result step with an element vector and a node vector through the FEMAP result writer
 * and compares the whole file byte for byte. The step header comes first, then the vectors, then
 * the file terminator, and the text is read only after the file is closed.
 */
#include "formats/FEMAPPostWriter.h"

#include <gtest/gtest.h>

#include "tests/TestSupport.h"

namespace {

TEST(FEMAPPostWriter, OneStepWithNodeAndElementVectors) {
  testsupport::ScratchDir scratch;
  {
    io::File file("r.neu", io::File::TEXT_FILE);
    io::FEMAPPostWriter writer(&file);
    EXPECT_TRUE(writer.writeStepHeader450(3, 0.001));
    // Five ids but three values: only elements 4, 5 and 6 are written, so the values set the
    // length. The null title comes out as RESULT.
    EXPECT_TRUE(writer.writeElementScalar451(3, 1, nullptr, {4, 5, 6, 7, 8}, {-1.5, 2.0, 0.0}));
    EXPECT_TRUE(writer.writeNodeScalar451(3, 2, "TEMP", {1}, {300.0}));
    writer.writeFileTerminator();
    EXPECT_TRUE(file.closeWritten());
  }
  // Both vectors stand in one 451 block, each ended by its own "-1,0.," line, with the block's -1
  // after the second. The 8 or 7 closing the "0,0,3," line tells element from node values.
  EXPECT_EQ(testsupport::readFile("r.neu"),
            "   -1\n   100\n<NULL>\n4.41,\n   -1\n"
            "   -1\n   450\n3,\nSTEP:3 Time:  1.00000e-03\n0,3,\n  1.00000e-03,\n1,\n<NULL>\n   -1\n"
            "   -1\n   451\n"
            "3,1,1,\nRESULT\n0.,-1.,0.,\n1,0,0,0,0,0,0,0,0,0,\n0,0,0,0,0,0,0,0,0,0,\n0,0,3,8,\n0,1,1,\n"
            "4,-1.50000000e+00,\n5, 2.00000000e+00,\n6, 0.00000000e+00,\n-1,0.,\n"
            "3,2,1,\nTEMP\n0.,-1.,0.,\n2,0,0,0,0,0,0,0,0,0,\n0,0,0,0,0,0,0,0,0,0,\n0,0,3,7,\n0,1,1,\n"
            "1, 3.00000000e+02,\n-1,0.,\n"
            "   -1\n");
}

TEST(FEMAPPostWriter, NoFileNoVector) {
  EXPECT_FALSE(io::FEMAPPostWriter::writeScalar451(nullptr, 1, 1, "x", 7, {1}, {1.0}));
}

}  // namespace
