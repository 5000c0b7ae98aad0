// The files of preprocessing: the boundary-face report's line layout and the
// post-processing mesh file, which a failed run must not leave behind.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "control/BoundaryFaceReport.h"
#include "control/PostMeshExport.h"

namespace {

using testsupport::fileExists;
using testsupport::readFile;

TEST(BoundaryFaceReport, HeaderAndOneLinePerFace) {
  testsupport::ScratchDir scratch;
  fem::BoundaryFace quad;
  quad.face_id = 1;
  quad.parent_element_id = 7;
  quad.local_face_id = 2;
  quad.adjacent_element_count = 1;
  quad.boundary_group_id = 11;
  quad.material_id = 3;
  quad.area = 0.25;
  quad.centroid[0] = 1.0;
  quad.centroid[1] = -2.0;
  quad.centroid[2] = 0.5;
  quad.normal[2] = -1.0;
  quad.node_ids = {11, 12, 13, 14};
  fem::BoundaryFace bare;
  bare.face_id = 2;
  std::FILE* stream = std::fopen("faces.csv", "w");
  ASSERT_NE(stream, nullptr);
  controller::writeBoundaryFaceLines(stream, {quad, bare});
  std::fclose(stream);
  EXPECT_EQ(readFile("faces.csv"),
            "face_id,parent_element_id,local_face_id,adjacent_element_count,boundary_group_id,"
            "material_id,area,cx,cy,cz,nx,ny,nz,node_ids\n"
            "1,7,2,1,11,3,2.500000000000000e-01,1.000000000000000e+00,-2.000000000000000e+00,"
            "5.000000000000000e-01,0.000000000000000e+00,0.000000000000000e+00,"
            "-1.000000000000000e+00,11 12 13 14\n"
            "2,0,-1,0,0,0,0.000000000000000e+00,0.000000000000000e+00,0.000000000000000e+00,"
            "0.000000000000000e+00,0.000000000000000e+00,0.000000000000000e+00,"
            "0.000000000000000e+00,\n");
}

TEST(PostMeshExport, FileIsInPlaceOnlyWhenFinished) {
  testsupport::ScratchDir scratch;
  const struct {
    io::file_type type;
    const char* name;
  } cases[] = {{io::FEMAP, "post_geom.neu"}, {io::ORMEL, "post_geom.orm"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    {
      controller::PostMeshExport exported(c.type);
      EXPECT_TRUE(exported.hasWriter());
      EXPECT_FALSE(fileExists(c.name));  // in place only once written whole
    }  // a run that ends here (by an error) leaves no file
    EXPECT_FALSE(fileExists(c.name));
    {
      controller::PostMeshExport exported(c.type);
      EXPECT_FALSE(exported.write(nullptr));  // the writer refuses: nothing usable written
    }
    EXPECT_FALSE(fileExists(c.name));
    {
      controller::PostMeshExport exported(c.type);
      exported.skip();  // a skipped export creates no file
    }
    EXPECT_FALSE(fileExists(c.name));
  }
}

// An export skipped, or a run that ends before the export, leaves an earlier
// file as it was and no temporary name beside it.
TEST(PostMeshExport, ASkippedOrUnfinishedExportKeepsTheEarlierFile) {
  for (const io::file_type type : {io::FEMAP, io::ORMEL}) {
    const std::string name = type == io::FEMAP ? "post_geom.neu" : "post_geom.orm";
    for (const bool skipped : {false, true}) {
      SCOPED_TRACE(name + (skipped ? ", skipped" : ", unfinished"));
      testsupport::ScratchDir scratch;
      testsupport::writeFile(name, "earlier mesh\n");
      {
        controller::PostMeshExport exported(type);
        ASSERT_TRUE(exported.hasWriter());
        if (skipped) exported.skip();
      }
      EXPECT_EQ(readFile(name), "earlier mesh\n");
      std::vector<std::string> names;
      for (const auto& entry : std::filesystem::directory_iterator("."))
        names.push_back(entry.path().filename().string());
      EXPECT_EQ(names, std::vector<std::string>{name});
    }
  }
}

TEST(PostMeshExport, OtherPostTypesHaveNoFile) {
  testsupport::ScratchDir scratch;
  for (io::file_type type : {io::NONE, io::NASTRAN, io::GMSH}) {
    controller::PostMeshExport exported(type);
    EXPECT_FALSE(exported.hasWriter());
    EXPECT_FALSE(exported.write(nullptr));
  }
  EXPECT_FALSE(fileExists("post_geom.neu"));
  EXPECT_FALSE(fileExists("post_geom.orm"));
}

}  // namespace
