// How the running sums of effects/RunningSums.hlsl lie: four neighbouring lines share a texel, one a
// channel (lines 4k … 4k + 3 of an axis in the texel k across it), so that every step reads and writes a
// quarter of the texels. `axis` is (1, 0) for sums along rows, (0, 1) along columns.

// The texel of the sums at position t along the axis for the group of four lines that holds line `across`.
int2 sumTexel(int2 axis, int t, int across) { return axis * t + axis.yx * (across >> 2); }

// The window sum of line `across` between the sums at a and b (a ≤ b): P(b) − P(a).
float sumBetween(Texture2D<float4> sums, int2 axis, int across, int a, int b) {
    float4 d = sums.Load(int3(sumTexel(axis, b, across), 0)) - sums.Load(int3(sumTexel(axis, a, across), 0));
    return d[across & 3];
}
