// The pixels of a 2 × 2 quad run together, and a pass whose neighbouring pixels read overlapping windows
// can split the loads between them and exchange the parts through the quad's fine derivatives. Quads lie
// at even rows and columns of the target; which pixel of a pair this one is follows from the parity of
// its row or column, counted from the side the derivative starts at.

#ifndef MOBRIX_QUAD_PARTNER_HLSLI
#define MOBRIX_QUAD_PARTNER_HLSLI

// Along one axis: position the pixel's coordinate, step the fine derivative of it, size the target's
// size along the axis. toPartner: where the partner lies (+1 or -1); k: value + k × (fine derivative of
// value) is the partner's value.
void quadPartner(float position, float step, uint size, out int toPartner, out float k) {
    const int i = (int)position;
    const bool first = step > 0 ? (i % 2 == 0) : (((int)size - 1 - i) % 2 == 0);
    k = first ? 1 : -1;
    toPartner = (int)(k * step);
}

#endif
