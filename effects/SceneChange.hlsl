// シーンチェンジ: the passes of the transitions that move pixels. Each reads the before (or after) image
// at t0 at a moved position and discards the pixels that fall outside it, so that the frame keeps what
// it showed there.
#include "Common.hlsli"

Texture2D<float4> texture0 : register(t0);
Texture2D<float> texture1 : register(t1);

bool inside(int2 p, uint w, uint h) { return p.x >= 0 && p.y >= 0 && p.x < (int)w && p.y < (int)h; }

// The offset copy: the texel at p + offset.
cbuffer OffsetConstant : register(b0) {
    int2 offset;
};

float4 offsetCopy(float4 position : SV_Position) : SV_Target0 {
    uint w, h;
    texture0.GetDimensions(w, h);
    int2 p = int2(position.xy) + offset;
    if (!inside(p, w, h)) discard;
    return texture0.Load(int3(p, 0));
}

// The slices: alternate stripes of `divide` rows move by ±offsetX, then alternate stripes of `divide`
// columns by ±offsetY.
cbuffer SliceConstant : register(b0) {
    int sliceOffsetX;
    int sliceOffsetY;
    uint divide;
};

float4 slice(float4 position : SV_Position) : SV_Target0 {
    uint w, h;
    texture0.GetDimensions(w, h);
    int2 p = int2(position.xy);
    int s = 2 * (int)((((uint)p.y * divide) / h) % 2) - 1;
    int x = p.x + sliceOffsetX * s;
    int u = 2 * (int)((((uint)max(x, 0) * divide) / w) % 2) - 1;
    int y = p.y + sliceOffsetY * u;
    int2 q = int2(x, y);
    if (!inside(q, w, h)) discard;
    return texture0.Load(int3(q, 0));
}

// The random lines: line k of the divideX columns and divideY rows takes its threshold from the random
// texture; lines whose threshold is below `ratio` keep the frame.
cbuffer RandomLineConstant : register(b0) {
    float ratio;
    uint divideX;
    uint divideY;
};

float4 randomLine(float4 position : SV_Position) : SV_Target0 {
    uint w, h;
    texture0.GetDimensions(w, h);
    uint2 p = uint2(position.xy);
    uint k = (p.x * divideX) / w + (p.y * divideY) / h;
    float r = texture1.Load(int3(k % 256, k / 256, 0));
    if (r < ratio) discard;
    return texture0.Load(int3(p, 0));
}
