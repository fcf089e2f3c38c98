// Output buffers: chunks of the generation arena filled front to back.
#include "codegen/output_buffers.h"

#include <cstring>

#include "support/arena.h"
#include "support/global.h"

static_assert(sizeof(OutputChunk) <= OUTPUT_CHUNK_SIZE + 8, "a chunk is its link and its payload");

// Its payload is written before it is read, so only the link is cleared.
static OutputChunk* newChunk() {
  // The payload is not cleared, since every byte of it is written before bufferLength or
  // copyBuffer counts it; only the link must start null.
  auto* chunk = static_cast<OutputChunk*>(arenaAllocUncleared(&global.genArena, sizeof(OutputChunk)));
  chunk->next = nullptr;
  return chunk;
}

void newOutputBuffer(OutputBuffer* buffer) {
  OutputChunk* chunk = newChunk();
  buffer->chunkCount = 1;
  buffer->first = chunk;
  buffer->current = chunk;
  // Every chunk but the current one is full, so chunkCount and free alone give the length.
  buffer->free = OUTPUT_CHUNK_PAYLOAD;
}

void addOutputChunk(OutputBuffer* buffer) {
  OutputChunk* chunk = newChunk();
  buffer->current->next = chunk;
  buffer->current = chunk;
  buffer->free = OUTPUT_CHUNK_PAYLOAD;
  buffer->chunkCount++;
}

// The bytes a piece per chunk, as many chunks as they fill.
void putBytesAcross(const uint8_t* bytes, int32_t count, OutputBuffer* buffer) {
  while (count > 0) {
    if (buffer->free == 0) addOutputChunk(buffer);
    // Fills what is left of the current chunk, then starts a new one. For example, 100 bytes with
    // 30 free put 30 here and 70 into a fresh chunk.
    int32_t piece = count < buffer->free ? count : buffer->free;
    std::memcpy(buffer->current->bytes + (OUTPUT_CHUNK_PAYLOAD - buffer->free), bytes, piece);
    buffer->free -= piece;
    bytes += piece;
    count -= piece;
  }
}

int32_t bufferLength(const OutputBuffer* buffer) {
  // Every chunk before the current one is full. For example, 3 chunks with 1000 free give 2 * 1020
  // + 20 = 2060.
  return (buffer->chunkCount - 1) * OUTPUT_CHUNK_PAYLOAD + (OUTPUT_CHUNK_PAYLOAD - buffer->free);
}

BufferPosition bufferWritePosition(const OutputBuffer* buffer) {
  // A full current chunk gives an offset of 1020, which means the start of the next chunk.
  return BufferPosition{buffer->current, OUTPUT_CHUNK_PAYLOAD - buffer->free};
}

static void patchBytes(const uint8_t* bytes, int32_t count, BufferPosition place) {
  for (int32_t i = 0; i < count; i++) {
    // A position at a chunk's end, or a value that runs across one, moves on into the next chunk.
    // That chunk exists by the time the patched bytes have been written.
    if (place.offset == OUTPUT_CHUNK_PAYLOAD) {
      place.chunk = place.chunk->next;
      place.offset = 0;
    }
    place.chunk->bytes[place.offset++] = bytes[i];
  }
}

void patchShort(uint32_t value, BufferPosition place) {
  uint8_t bytes[2];
  storeU2(value, bytes);
  patchBytes(bytes, 2, place);
}

void patchInt(uint32_t value, BufferPosition place) {
  uint8_t bytes[4];
  storeU4(value, bytes);
  patchBytes(bytes, 4, place);
}

void copyBuffer(const OutputBuffer* buffer, uint8_t* destination, int32_t* offset) {
  for (const OutputChunk* chunk = buffer->first; chunk != nullptr; chunk = chunk->next) {
    // Only the current chunk is partly filled.
    int32_t used = chunk == buffer->current ? OUTPUT_CHUNK_PAYLOAD - buffer->free : OUTPUT_CHUNK_PAYLOAD;
    std::memcpy(destination + *offset, chunk->bytes, used);
    *offset += used;
    if (chunk == buffer->current) break;
  }
}
