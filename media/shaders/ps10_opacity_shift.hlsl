// The source with its opacity scaled, read at an integer offset (transparent outside the source).
#include "Common.hlsli"

Texture2D<float4> texture0 : register(t0);
// offset is two int32 right after alpha; spelled as scalars so that every backend can hold the layout.
cbuffer Constant : register(b0) {
    float alpha;
    int offsetX;
    int offsetY;
};

float4 main(float4 position : SV_Position) : SV_Target0 {
    return loadTexel(texture0, int2(position.xy) + int2(offsetX, offsetY)) * alpha;
}
