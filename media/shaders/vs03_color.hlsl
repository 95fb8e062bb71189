// A coloured vertex: position by projection, the colour premultiplied and scaled by alpha.
#include "Vertex.hlsli"

struct Output {
    float4 position : SV_Position;
    float4 color : COLOR;
};

Output main(float4 position : POSITION, float4 color : COLOR) {
    Output o;
    o.position = mul(projection, position);
    o.color = float4(color.rgb * color.a, color.a) * alpha;
    return o;
}
