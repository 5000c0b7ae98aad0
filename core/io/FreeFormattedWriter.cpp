/*
 * Collects pieces in a line buffer and sends finished lines to a file's stream, directly or
 * through a block writer. Failed writes are not returned to the caller but marked on the File,
 * whose checked close then reports them. Call close() to keep the output, since destruction
 * abandons it.
 */
#include "core/io/FreeFormattedWriter.h"

#include <cerrno>
#include <cstring>

namespace io {

FreeFormattedWriter::FreeFormattedWriter(const char* path)
    : ownedFile(new File(path, File::TEXT_FILE)), file(ownedFile.get()) {
  if (file->writeOpen()) stream = file->getStream();
}

FreeFormattedWriter::FreeFormattedWriter(File* f) : file(f) {
  if (file != nullptr && file->writeOpen()) stream = file->getStream();
}

FreeFormattedWriter::~FreeFormattedWriter() {
  // Not closed: what was collected is dropped with the file, not written.
  if (blocks) blocks->discard();
  blocks.reset();
  // The streams are compared so that a file already closed elsewhere, or open again on another
  // stream, is not abandoned here.
  if (file != nullptr && stream != nullptr && file->getStream() == stream) file->abandon();
}

void FreeFormattedWriter::beginBlocks() {
  if (stream != nullptr && !blocks) blocks = std::make_unique<BlockWriter>(stream);
}

void FreeFormattedWriter::endBlocks() {
  if (!blocks) return;
  // The block writer keeps its own error, which must reach the file before the blocks are
  // destroyed.
  if (!blocks->flush()) file->markWriteFailed(blocks->error());
  blocks.reset();
}

int FreeFormattedWriter::writeInt(int value, const char* format) {
  return append(toString(value, format).c_str());
}

int FreeFormattedWriter::writeDouble(double value, const char* format) {
  return append(toString(value, format).c_str());
}

int FreeFormattedWriter::writeString(const char* text) { return append(text); }

int FreeFormattedWriter::append(const char* text) {
  if (text == nullptr) return 0;
  size_t n = std::strlen(text);
  line.append(text, n);
  return static_cast<int>(n);
}

void FreeFormattedWriter::put(const char* text, size_t length) {
  if (stream == nullptr) return;
  if (blocks) {
    blocks->put(text, length);
    blocks->put('\n');
    return;
  }
  // Cleared so that an older error is not reported as the cause of this write's failure.
  errno = 0;
  if (std::fwrite(text, 1, length, stream) != length || std::fputc('\n', stream) == EOF)
    file->markWriteFailed(errno);
}

void FreeFormattedWriter::writeLine() {
  put(line.data(), line.size());
  line.clear();
}

void FreeFormattedWriter::writeLine(const char* text) {
  // Null writes an empty line.
  if (text == nullptr) text = "";
  put(text, std::strlen(text));
  line.clear();
}

void FreeFormattedWriter::writeLine(const char* text, size_t length) {
  put(text, length);
  line.clear();
}

void FreeFormattedWriter::writeHeader(const char* text) { writeLine(text); }

void FreeFormattedWriter::flushFile() {
  if (blocks && !blocks->flush()) file->markWriteFailed(blocks->error());
  errno = 0;
  if (stream != nullptr && std::fflush(stream) != 0) file->markWriteFailed(errno);
}

bool FreeFormattedWriter::close() {
  // The blocks are flushed while the stream is still open, and a failure there is marked before
  // closeWritten decides whether the file is kept.
  endBlocks();
  stream = nullptr;
  return file != nullptr && file->closeWritten();
}

}  // namespace io
