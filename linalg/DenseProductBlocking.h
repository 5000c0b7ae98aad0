#pragma once
// Eigen cuts a long dense product (V^T K V, a Gram matrix over every unknown)
// into blocks sized to the caches it reads off the processor, and the block
// size sets the order in which the terms are summed. Held at fixed sizes, a
// model's modes and its free-motion checks come out the same to the last bit
// on every machine, as the runs' recorded files require.

namespace solver {

// Sets the block sizes; every dense product of the modal path calls it
// before it multiplies (it stores three numbers).
void holdDenseProductBlocking();

}  // namespace solver
