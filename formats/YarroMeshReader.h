#pragma once
// Reads a two-file Yarro mesh of linear triangles (2D) or tetrahedra (3D):
// a main file with header, connectivity and coordinates, and a range file of
// "first last material" lines. Files the reader cannot turn into a complete
// mesh are refused with a message and utility::Error::MESH_ERROR.
#include <array>
#include <vector>

#include "core/io/File.h"
#include "formats/MeshReader.h"

namespace io {

class YarroDataReader {
 public:
  YarroDataReader(File* mainFile, File* rangeFile);

 protected:
  File* mainFile = nullptr;   // not owned
  File* rangeFile = nullptr;  // not owned
};

class YarroMeshReader : public MeshReader, public YarroDataReader {
 public:
  YarroMeshReader(File* mainFile, File* rangeFile);

  bool counter() override;
  std::unique_ptr<fem::Mesh> loadMesh() override;
  std::unique_ptr<fem::Mesh> inputGeometry() override;
  void readNodes(fem::NodeSet* nodes) override;
  void readElements(fem::NodeSet* nodes, fem::ElementSet* elements) override;
  void readNode(fem::Node*) override {}
  bool readVolumeElement(int, fem::VolumeElement*) override { return true; }
  bool readSurfaceElement(int, fem::SurfaceElement*) override { return true; }

 private:
  struct Connectivity {
    int number = 0;
    std::array<int, 4> nodes{{0, 0, 0, 0}};
  };
  [[noreturn]] void refuse(const char* reason) const;
  std::vector<Connectivity> connectivity;
  double scale = 0.0;
  int twoD = 0;
};

}  // namespace io
