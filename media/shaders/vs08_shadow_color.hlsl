// A coloured vertex of the shadow pass, carried by the light's projection; only its alpha is used.
#include "Vertex.hlsli"

struct Output {
    float4 position : SV_Position;
    float alpha : COLOR;
};

Output main(float4 position : POSITION, float4 color : COLOR) {
    Output o;
    o.position = mul(lightProjection, position);
    o.alpha = color.a * alpha;
    return o;
}
